<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>OpenSettings</name>
    <message>
        <source>The settings file was damaged.<byte value="xd"/>It was moved to %1<byte value="xd"/></source>
        <translation>Le fichier des réglages était endommagé.<byte value="xd"/>Il a été déplacé vers %1<byte value="xd"/></translation>
    </message>
    <message>
        <source>and nothing could be read back from it; a fresh one was started.</source>
        <translation>et rien n’a pu en être relu ; un nouveau a été créé.</translation>
    </message>
    <message>
        <source>and a fresh one was started with what could still be read from it:<byte value="xd"/></source>
        <translation>et un nouveau a été créé avec ce qui pouvait encore en être lu :<byte value="xd"/></translation>
    </message>
    <message>
        <source>The settings cannot be opened:<byte value="xd"/>%1</source>
        <translation>Impossible d’ouvrir les réglages :<byte value="xd"/>%1</translation>
    </message>
    <message>
        <source>Quorvane CD Player Error</source>
        <translation>Erreur de Quorvane CD Player</translation>
    </message>
    <message>
        <source>and a fresh one was started from the backup %1 and what could still be read from the damaged file:<byte value="xd"/></source>
        <translation>et un nouveau a été créé à partir de la sauvegarde %1 et de ce qui pouvait encore être lu dans le fichier endommagé :<byte value="xd"/></translation>
    </message>
    <message>
        <source>%1 disc came back, %2 with names, and </source>
        <translation>%1 disque a été récupéré, dont %2 avec des noms, ainsi que </translation>
    </message>
    <message>
        <source>%1 discs came back, %2 with names, and </source>
        <translation>%1 disques ont été récupérés, dont %2 avec des noms, ainsi que </translation>
    </message>
    <message>
        <source>%1 setting.</source>
        <translation>%1 réglage.</translation>
    </message>
    <message>
        <source>%1 settings.</source>
        <translation>%1 réglages.</translation>
    </message>
    <message>
        <source><byte value="xd"/>&quot;%1&quot; could not be read back and is off: no disc is looked up online until it is set to 1 again.</source>
        <translation><byte value="xd"/>« %1 » n’a pas pu être relu et est désactivé : aucun disque n’est recherché en ligne tant qu’il n’est pas remis à 1.</translation>
    </message>
    <message>
        <source>The settings file %1<byte value="xd"/>is locked by another program, which did not let go of it within %2 seconds.<byte value="xd"/>The player starts with its default settings; what cannot be saved while the lock lasts is named on standard error.</source>
        <translation>Le fichier des réglages %1<byte value="xd"/>est verrouillé par un autre programme, qui ne l’a pas libéré en %2 secondes.<byte value="xd"/>Le lecteur démarre avec ses réglages par défaut ; ce qui ne peut pas être enregistré pendant le verrouillage est indiqué sur la sortie d’erreur standard.</translation>
    </message>
    <message>
        <source>The settings cannot be checked:<byte value="xd"/>%1</source>
        <translation>Impossible de vérifier les réglages :<byte value="xd"/>%1</translation>
    </message>
</context>
<context>
    <name>TApplication</name>
    <message>
        <source>An unknown error occurred</source>
        <translation>Une erreur inconnue s’est produite</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Quorvane CD Player Error</source>
        <translation>Erreur de Quorvane CD Player</translation>
    </message>
    <message>
        <source>CD-Audio Device not read<byte value="xd"/>or being used by another application<byte value="xd"/>Close others CD-Audio Application<byte value="xd"/>and restart Quorvane CD Player again</source>
        <translation>Le lecteur de CD audio est illisible<byte value="xd"/>ou utilisé par une autre application.<byte value="xd"/>Fermez les autres applications de CD audio<byte value="xd"/>et relancez Quorvane CD Player.</translation>
    </message>
    <message>
        <source>CD-Audio Device not read<byte value="xd"/>%1<byte value="xd"/>then restart Quorvane CD Player</source>
        <translation>Le lecteur de CD audio est illisible<byte value="xd"/>%1<byte value="xd"/>puis relancez Quorvane CD Player.</translation>
    </message>
    <message>
        <source>No Disc</source>
        <translation>Aucun disque</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Afficher</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Masquer</translation>
    </message>
    <message>
        <source>Quorvane CD Player   Version 1.8 gold<byte value="xd"/><byte value="xd"/>Plays audio CDs, disc images and a built-in demo disc.<byte value="xd"/>Every part of the panel is drawn by the player itself.<byte value="xd"/>It remembers the artist, the album and the track names of every disc.</source>
        <translation>Quorvane CD Player   Version 1.8 gold<byte value="xd"/><byte value="xd"/>Lit les CD audio, les images de disque et un disque de démonstration intégré.<byte value="xd"/>Chaque élément du panneau est dessiné par le lecteur lui-même.<byte value="xd"/>Il retient l’artiste, l’album et le nom des pistes de chaque disque.</translation>
    </message>
    <message>
        <source>There is no drive for disc images.</source>
        <translation>Aucun lecteur n’accepte les images de disque.</translation>
    </message>
    <message>
        <source>%1 cannot be played:<byte value="xd"/>%2</source>
        <translation>Impossible de lire %1 :<byte value="xd"/>%2</translation>
    </message>
    <message>
        <source>Drive %1: cannot be opened.</source>
        <translation>Le lecteur %1: ne peut pas être ouvert.</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Marche/Arrêt</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Réduire</translation>
    </message>
    <message>
        <source>Volume Control</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation>Répéter</translation>
    </message>
    <message>
        <source>Set disc Name</source>
        <translation>Nommer le disque</translation>
    </message>
    <message>
        <source>Prev Track</source>
        <translation>Piste précédente</translation>
    </message>
    <message>
        <source>Seek Backward</source>
        <translation>Retour rapide</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Lecture</translation>
    </message>
    <message>
        <source>Seek Forward</source>
        <translation>Avance rapide</translation>
    </message>
    <message>
        <source>Next Track</source>
        <translation>Piste suivante</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêt</translation>
    </message>
    <message>
        <source>H&amp;int</source>
        <translation>&amp;Infobulles</translation>
    </message>
    <message>
        <source>&amp;Look up names</source>
        <translation>&amp;Rechercher les noms</translation>
    </message>
    <message>
        <source>S&amp;huffle</source>
        <translation>&amp;Aléatoire</translation>
    </message>
    <message>
        <source>&amp;Resume Discs</source>
        <translation>Re&amp;prendre les disques</translation>
    </message>
    <message>
        <source>&amp;Notify</source>
        <translation>&amp;Notifications</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>À propo&amp;s</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>%1 is not a CD drive of this player.</source>
        <translation>%1 n’est pas un des lecteurs de CD de ce programme.</translation>
    </message>
    <message>
        <source>%1 is no longer there; it is taken off the recent discs.</source>
        <translation>%1 n’existe plus ; il est retiré des disques récents.</translation>
    </message>
    <message>
        <source>&amp;Open Disc Image...</source>
        <translation>&amp;Ouvrir une image de disque...</translation>
    </message>
    <message>
        <source>Recent &amp;Discs</source>
        <translation>Disques ré&amp;cents</translation>
    </message>
    <message>
        <source>Look Up &amp;This Disc Again</source>
        <translation>Rechercher à nouv&amp;eau ce disque</translation>
    </message>
    <message>
        <source>&amp;Submit Disc to MusicBrainz...</source>
        <translation>Envoyer le disque à &amp;MusicBrainz...</translation>
    </message>
    <message>
        <source>Open Disc Image</source>
        <translation>Ouvrir une image de disque</translation>
    </message>
    <message>
        <source>Disc images (*.cue *.toc *.CUE *.TOC);;All files (*)</source>
        <translation>Images de disque (*.cue *.toc *.CUE *.TOC);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>Demo Disc</source>
        <translation>Disque de démonstration</translation>
    </message>
    <message>
        <source>Disc Image</source>
        <translation>Image de disque</translation>
    </message>
    <message>
        <source>Disc Image (%1)</source>
        <translation>Image de disque (%1)</translation>
    </message>
</context>
<context>
    <name>TMyDiscMan</name>
    <message>
        <source>Not yet set</source>
        <translation>Pas encore défini</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Inconnu</translation>
    </message>
    <message>
        <source>No Title</source>
        <translation>Sans titre</translation>
    </message>
    <message>
        <source>No Name</source>
        <translation>Sans nom</translation>
    </message>
    <message>
        <source>Track %1</source>
        <translation>Piste %1</translation>
    </message>
</context>
<context>
    <name>TPanelReadout</name>
    <message>
        <source>No disc</source>
        <translation>Aucun disque</translation>
    </message>
    <message>
        <source>Choosing track %1 to %2, %3</source>
        <translation>Choix de la piste %1 à %2, %3</translation>
    </message>
    <message>
        <source>Track %1, %2</source>
        <translation>Piste %1, %2</translation>
    </message>
    <message>
        <source>, paused</source>
        <translation>, en pause</translation>
    </message>
    <message>
        <source>, stopped</source>
        <translation>, arrêté</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Temps</translation>
    </message>
</context>
<context>
    <name>TPlayButton</name>
    <message>
        <source>Play</source>
        <translation>Lecture</translation>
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
        <translation>Répéter</translation>
    </message>
    <message>
        <source>Non Repeat</source>
        <translation>Sans répétition</translation>
    </message>
</context>
<context>
    <name>TSetNameForm</name>
    <message>
        <source>Artist Name</source>
        <translation>Artiste</translation>
    </message>
    <message>
        <source>Album Name</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Modifier</translation>
    </message>
    <message>
        <source>&amp;Okey</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Track %1</source>
        <translation>Piste %1</translation>
    </message>
    <message>
        <source>Track %1, %2</source>
        <translation>Piste %1, %2</translation>
    </message>
    <message>
        <source>Disc No. %1 %2 Tracks</source>
        <translation>Disque n° %1 %2 pistes</translation>
    </message>
</context>
<context>
    <name>TStopButton</name>
    <message>
        <source>Stop</source>
        <translation>Arrêt</translation>
    </message>
    <message>
        <source>Eject</source>
        <translation>Éjecter</translation>
    </message>
    <message>
        <source>Inject</source>
        <translation>Fermer le tiroir</translation>
    </message>
</context>
<context>
    <name>TTitleStrip</name>
    <message>
        <source>Title</source>
        <translation>Titre</translation>
    </message>
</context>
<context>
    <name>TTrackButton</name>
    <message>
        <source>Track %1</source>
        <translation>Piste %1</translation>
    </message>
    <message>
        <source>Tracks %1 to %2</source>
        <translation>Pistes %1 à %2</translation>
    </message>
    <message>
        <source>Shows the track buttons from %1 on; then press the track</source>
        <translation>Affiche les touches des pistes à partir de %1 ; appuyez ensuite sur la piste</translation>
    </message>
</context>
<context>
    <name>TTrackNotices</name>
    <message>
        <source>Track %1</source>
        <translation>Piste %1</translation>
    </message>
</context>
</TS>
