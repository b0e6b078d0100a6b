<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>OpenSettings</name>
    <message>
        <source>The settings file was damaged.<byte value="xd"/>It was moved to %1<byte value="xd"/></source>
        <translation>Die Einstellungsdatei war beschädigt.<byte value="xd"/>Sie wurde nach %1 verschoben,<byte value="xd"/></translation>
    </message>
    <message>
        <source>and nothing could be read back from it; a fresh one was started.</source>
        <translation>und nichts daraus war mehr lesbar; eine neue wurde angelegt.</translation>
    </message>
    <message>
        <source>and a fresh one was started with what could still be read from it:<byte value="xd"/></source>
        <translation>und eine neue wurde mit dem angelegt, was noch lesbar war:<byte value="xd"/></translation>
    </message>
    <message>
        <source>The settings cannot be opened:<byte value="xd"/>%1</source>
        <translation>Die Einstellungen können nicht geöffnet werden:<byte value="xd"/>%1</translation>
    </message>
    <message>
        <source>Quorvane CD Player Error</source>
        <translation>Quorvane CD Player – Fehler</translation>
    </message>
    <message>
        <source>and a fresh one was started from the backup %1 and what could still be read from the damaged file:<byte value="xd"/></source>
        <translation>und eine neue wurde aus der Sicherung %1 und dem angelegt, was aus der beschädigten Datei noch lesbar war:<byte value="xd"/></translation>
    </message>
    <message>
        <source>%1 disc came back, %2 with names, and </source>
        <translation>%1 CD ist wieder da, %2 davon mit Namen, und </translation>
    </message>
    <message>
        <source>%1 discs came back, %2 with names, and </source>
        <translation>%1 CDs sind wieder da, %2 davon mit Namen, und </translation>
    </message>
    <message>
        <source>%1 setting.</source>
        <translation>%1 Einstellung.</translation>
    </message>
    <message>
        <source>%1 settings.</source>
        <translation>%1 Einstellungen.</translation>
    </message>
    <message>
        <source><byte value="xd"/>&quot;%1&quot; could not be read back and is off: no disc is looked up online until it is set to 1 again.</source>
        <translation><byte value="xd"/>„%1“ war nicht mehr lesbar und ist jetzt aus: Keine CD wird online nachgeschlagen, bis es wieder auf 1 steht.</translation>
    </message>
    <message>
        <source>The settings file %1<byte value="xd"/>is locked by another program, which did not let go of it within %2 seconds.<byte value="xd"/>The player starts with its default settings; what cannot be saved while the lock lasts is named on standard error.</source>
        <translation>Die Einstellungsdatei %1<byte value="xd"/>ist von einem anderen Programm gesperrt, das sie binnen %2 Sekunden nicht freigegeben hat.<byte value="xd"/>Der Player startet mit seinen Standardeinstellungen; was während der Sperre nicht gespeichert werden kann, steht in der Standardfehlerausgabe.</translation>
    </message>
    <message>
        <source>The settings cannot be checked:<byte value="xd"/>%1</source>
        <translation>Die Einstellungen können nicht geprüft werden:<byte value="xd"/>%1</translation>
    </message>
</context>
<context>
    <name>TApplication</name>
    <message>
        <source>An unknown error occurred</source>
        <translation>Ein unbekannter Fehler ist aufgetreten</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Quorvane CD Player Error</source>
        <translation>Quorvane CD Player – Fehler</translation>
    </message>
    <message>
        <source>CD-Audio Device not read<byte value="xd"/>or being used by another application<byte value="xd"/>Close others CD-Audio Application<byte value="xd"/>and restart Quorvane CD Player again</source>
        <translation>Das CD-Audiogerät kann nicht gelesen werden<byte value="xd"/>oder wird von einem anderen Programm benutzt.<byte value="xd"/>Schließen Sie die anderen CD-Programme<byte value="xd"/>und starten Sie Quorvane CD Player neu.</translation>
    </message>
    <message>
        <source>CD-Audio Device not read<byte value="xd"/>%1<byte value="xd"/>then restart Quorvane CD Player</source>
        <translation>Das CD-Audiogerät kann nicht gelesen werden<byte value="xd"/>%1<byte value="xd"/>Starten Sie danach Quorvane CD Player neu.</translation>
    </message>
    <message>
        <source>No Disc</source>
        <translation>Keine CD</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Einblenden</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Ausblenden</translation>
    </message>
    <message>
        <source>Quorvane CD Player   Version 1.8 gold<byte value="xd"/><byte value="xd"/>Plays audio CDs, disc images and a built-in demo disc.<byte value="xd"/>Every part of the panel is drawn by the player itself.<byte value="xd"/>It remembers the artist, the album and the track names of every disc.</source>
        <translation>Quorvane CD Player   Version 1.8 gold<byte value="xd"/><byte value="xd"/>Spielt Audio-CDs, CD-Abbilder und eine eingebaute Demo-CD.<byte value="xd"/>Jedes Teil des Bedienfelds zeichnet der Player selbst.<byte value="xd"/>Er merkt sich Interpret, Album und Titelnamen jeder CD.</translation>
    </message>
    <message>
        <source>There is no drive for disc images.</source>
        <translation>Es gibt kein Laufwerk für CD-Abbilder.</translation>
    </message>
    <message>
        <source>%1 cannot be played:<byte value="xd"/>%2</source>
        <translation>%1 kann nicht abgespielt werden:<byte value="xd"/>%2</translation>
    </message>
    <message>
        <source>Drive %1: cannot be opened.</source>
        <translation>Laufwerk %1: kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Ein/Aus</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimieren</translation>
    </message>
    <message>
        <source>Volume Control</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Set disc Name</source>
        <translation>CD benennen</translation>
    </message>
    <message>
        <source>Prev Track</source>
        <translation>Vorheriger Titel</translation>
    </message>
    <message>
        <source>Seek Backward</source>
        <translation>Zurückspulen</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>Seek Forward</source>
        <translation>Vorspulen</translation>
    </message>
    <message>
        <source>Next Track</source>
        <translation>Nächster Titel</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>H&amp;int</source>
        <translation>&amp;Kurzinfos</translation>
    </message>
    <message>
        <source>&amp;Look up names</source>
        <translation>&amp;Namen nachschlagen</translation>
    </message>
    <message>
        <source>S&amp;huffle</source>
        <translation>Zufalls&amp;wiedergabe</translation>
    </message>
    <message>
        <source>&amp;Resume Discs</source>
        <translation>CDs &amp;fortsetzen</translation>
    </message>
    <message>
        <source>&amp;Notify</source>
        <translation>&amp;Mitteilungen</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;Info</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>%1 is not a CD drive of this player.</source>
        <translation>%1 ist kein CD-Laufwerk dieses Players.</translation>
    </message>
    <message>
        <source>%1 is no longer there; it is taken off the recent discs.</source>
        <translation>%1 ist nicht mehr vorhanden und wird aus den zuletzt gespielten CDs entfernt.</translation>
    </message>
    <message>
        <source>&amp;Open Disc Image...</source>
        <translation>CD-&amp;Abbild öffnen...</translation>
    </message>
    <message>
        <source>Recent &amp;Discs</source>
        <translation>&amp;Zuletzt gespielte CDs</translation>
    </message>
    <message>
        <source>Look Up &amp;This Disc Again</source>
        <translation>Diese CD e&amp;rneut nachschlagen</translation>
    </message>
    <message>
        <source>&amp;Submit Disc to MusicBrainz...</source>
        <translation>CD an MusicBrainz &amp;senden...</translation>
    </message>
    <message>
        <source>Open Disc Image</source>
        <translation>CD-Abbild öffnen</translation>
    </message>
    <message>
        <source>Disc images (*.cue *.toc *.CUE *.TOC);;All files (*)</source>
        <translation>CD-Abbilder (*.cue *.toc *.CUE *.TOC);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Demo Disc</source>
        <translation>Demo-CD</translation>
    </message>
    <message>
        <source>Disc Image</source>
        <translation>CD-Abbild</translation>
    </message>
    <message>
        <source>Disc Image (%1)</source>
        <translation>CD-Abbild (%1)</translation>
    </message>
</context>
<context>
    <name>TMyDiscMan</name>
    <message>
        <source>Not yet set</source>
        <translation>Noch nicht festgelegt</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>No Title</source>
        <translation>Kein Titel</translation>
    </message>
    <message>
        <source>No Name</source>
        <translation>Kein Name</translation>
    </message>
    <message>
        <source>Track %1</source>
        <translation>Titel %1</translation>
    </message>
</context>
<context>
    <name>TPanelReadout</name>
    <message>
        <source>No disc</source>
        <translation>Keine CD</translation>
    </message>
    <message>
        <source>Choosing track %1 to %2, %3</source>
        <translation>Titelwahl %1 bis %2, %3</translation>
    </message>
    <message>
        <source>Track %1, %2</source>
        <translation>Titel %1, %2</translation>
    </message>
    <message>
        <source>, paused</source>
        <translation>, angehalten</translation>
    </message>
    <message>
        <source>, stopped</source>
        <translation>, gestoppt</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
</context>
<context>
    <name>TPlayButton</name>
    <message>
        <source>Play</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
</context>
<context>
    <name>TRepeatButton</name>
    <message>
        <source>Repeat</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Non Repeat</source>
        <translation>Nicht wiederholen</translation>
    </message>
</context>
<context>
    <name>TSetNameForm</name>
    <message>
        <source>Artist Name</source>
        <translation>Interpret</translation>
    </message>
    <message>
        <source>Album Name</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Okey</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Track %1</source>
        <translation>Titel %1</translation>
    </message>
    <message>
        <source>Track %1, %2</source>
        <translation>Titel %1, %2</translation>
    </message>
    <message>
        <source>Disc No. %1 %2 Tracks</source>
        <translation>CD Nr. %1 %2 Titel</translation>
    </message>
</context>
<context>
    <name>TStopButton</name>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Eject</source>
        <translation>Auswerfen</translation>
    </message>
    <message>
        <source>Inject</source>
        <translation>Einfahren</translation>
    </message>
</context>
<context>
    <name>TTitleStrip</name>
    <message>
        <source>Title</source>
        <translation>Titelanzeige</translation>
    </message>
</context>
<context>
    <name>TTrackButton</name>
    <message>
        <source>Track %1</source>
        <translation>Titel %1</translation>
    </message>
    <message>
        <source>Tracks %1 to %2</source>
        <translation>Titel %1 bis %2</translation>
    </message>
    <message>
        <source>Shows the track buttons from %1 on; then press the track</source>
        <translation>Zeigt die Titeltasten ab %1; dann den Titel drücken</translation>
    </message>
</context>
<context>
    <name>TTrackNotices</name>
    <message>
        <source>Track %1</source>
        <translation>Titel %1</translation>
    </message>
</context>
</TS>
