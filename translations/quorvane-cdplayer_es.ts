<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>OpenSettings</name>
    <message>
        <source>The settings file was damaged.<byte value="xd"/>It was moved to %1<byte value="xd"/></source>
        <translation>El archivo de configuración estaba dañado.<byte value="xd"/>Se ha movido a %1<byte value="xd"/></translation>
    </message>
    <message>
        <source>and nothing could be read back from it; a fresh one was started.</source>
        <translation>y no se pudo recuperar nada de él; se ha creado uno nuevo.</translation>
    </message>
    <message>
        <source>and a fresh one was started with what could still be read from it:<byte value="xd"/></source>
        <translation>y se ha creado uno nuevo con lo que aún se podía leer:<byte value="xd"/></translation>
    </message>
    <message>
        <source>The settings cannot be opened:<byte value="xd"/>%1</source>
        <translation>No se puede abrir la configuración:<byte value="xd"/>%1</translation>
    </message>
    <message>
        <source>Quorvane CD Player Error</source>
        <translation>Error de Quorvane CD Player</translation>
    </message>
    <message>
        <source>and a fresh one was started from the backup %1 and what could still be read from the damaged file:<byte value="xd"/></source>
        <translation>y se ha creado uno nuevo a partir de la copia de seguridad %1 y de lo que aún se podía leer del archivo dañado:<byte value="xd"/></translation>
    </message>
    <message>
        <source>%1 disc came back, %2 with names, and </source>
        <translation>Se ha recuperado %1 disco, %2 con nombres, y </translation>
    </message>
    <message>
        <source>%1 discs came back, %2 with names, and </source>
        <translation>Se han recuperado %1 discos, %2 con nombres, y </translation>
    </message>
    <message>
        <source>%1 setting.</source>
        <translation>%1 ajuste.</translation>
    </message>
    <message>
        <source>%1 settings.</source>
        <translation>%1 ajustes.</translation>
    </message>
    <message>
        <source><byte value="xd"/>&quot;%1&quot; could not be read back and is off: no disc is looked up online until it is set to 1 again.</source>
        <translation><byte value="xd"/>«%1» no se pudo recuperar y queda desactivado: no se busca ningún disco en línea hasta que vuelva a valer 1.</translation>
    </message>
    <message>
        <source>The settings file %1<byte value="xd"/>is locked by another program, which did not let go of it within %2 seconds.<byte value="xd"/>The player starts with its default settings; what cannot be saved while the lock lasts is named on standard error.</source>
        <translation>Otro programa tiene bloqueado el archivo de configuración %1<byte value="xd"/>y no lo ha liberado en %2 segundos.<byte value="xd"/>El reproductor se inicia con la configuración predeterminada; lo que no se pueda guardar mientras dure el bloqueo se indica en la salida de errores estándar.</translation>
    </message>
    <message>
        <source>The settings cannot be checked:<byte value="xd"/>%1</source>
        <translation>No se puede comprobar la configuración:<byte value="xd"/>%1</translation>
    </message>
</context>
<context>
    <name>TApplication</name>
    <message>
        <source>An unknown error occurred</source>
        <translation>Se produjo un error desconocido</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Quorvane CD Player Error</source>
        <translation>Error de Quorvane CD Player</translation>
    </message>
    <message>
        <source>CD-Audio Device not read<byte value="xd"/>or being used by another application<byte value="xd"/>Close others CD-Audio Application<byte value="xd"/>and restart Quorvane CD Player again</source>
        <translation>No se puede leer la unidad de CD de audio<byte value="xd"/>o la está usando otra aplicación.<byte value="xd"/>Cierre las demás aplicaciones de CD de audio<byte value="xd"/>y vuelva a iniciar Quorvane CD Player.</translation>
    </message>
    <message>
        <source>CD-Audio Device not read<byte value="xd"/>%1<byte value="xd"/>then restart Quorvane CD Player</source>
        <translation>No se puede leer la unidad de CD de audio<byte value="xd"/>%1<byte value="xd"/>después vuelva a iniciar Quorvane CD Player.</translation>
    </message>
    <message>
        <source>No Disc</source>
        <translation>Sin disco</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Mostrar</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Ocultar</translation>
    </message>
    <message>
        <source>Quorvane CD Player   Version 1.8 gold<byte value="xd"/><byte value="xd"/>Plays audio CDs, disc images and a built-in demo disc.<byte value="xd"/>Every part of the panel is drawn by the player itself.<byte value="xd"/>It remembers the artist, the album and the track names of every disc.</source>
        <translation>Quorvane CD Player   Versión 1.8 gold<byte value="xd"/><byte value="xd"/>Reproduce CD de audio, imágenes de disco y un disco de demostración integrado.<byte value="xd"/>Cada parte del panel la dibuja el propio reproductor.<byte value="xd"/>Recuerda el artista, el álbum y el nombre de las pistas de cada disco.</translation>
    </message>
    <message>
        <source>There is no drive for disc images.</source>
        <translation>No hay ninguna unidad para imágenes de disco.</translation>
    </message>
    <message>
        <source>%1 cannot be played:<byte value="xd"/>%2</source>
        <translation>No se puede reproducir %1:<byte value="xd"/>%2</translation>
    </message>
    <message>
        <source>Drive %1: cannot be opened.</source>
        <translation>La unidad %1: no se puede abrir.</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Encendido</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimizar</translation>
    </message>
    <message>
        <source>Volume Control</source>
        <translation>Volumen</translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation>Repetir</translation>
    </message>
    <message>
        <source>Set disc Name</source>
        <translation>Nombrar el disco</translation>
    </message>
    <message>
        <source>Prev Track</source>
        <translation>Pista anterior</translation>
    </message>
    <message>
        <source>Seek Backward</source>
        <translation>Retroceso rápido</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Reproducir</translation>
    </message>
    <message>
        <source>Seek Forward</source>
        <translation>Avance rápido</translation>
    </message>
    <message>
        <source>Next Track</source>
        <translation>Pista siguiente</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>H&amp;int</source>
        <translation>&amp;Sugerencias</translation>
    </message>
    <message>
        <source>&amp;Look up names</source>
        <translation>&amp;Buscar nombres</translation>
    </message>
    <message>
        <source>S&amp;huffle</source>
        <translation>Orden al&amp;eatorio</translation>
    </message>
    <message>
        <source>&amp;Resume Discs</source>
        <translation>&amp;Reanudar discos</translation>
    </message>
    <message>
        <source>&amp;Notify</source>
        <translation>&amp;Notificaciones</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>A&amp;cerca de</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>Sa&amp;lir</translation>
    </message>
    <message>
        <source>%1 is not a CD drive of this player.</source>
        <translation>%1 no es una unidad de CD de este reproductor.</translation>
    </message>
    <message>
        <source>%1 is no longer there; it is taken off the recent discs.</source>
        <translation>%1 ya no existe; se quita de los discos recientes.</translation>
    </message>
    <message>
        <source>&amp;Open Disc Image...</source>
        <translation>&amp;Abrir imagen de disco...</translation>
    </message>
    <message>
        <source>Recent &amp;Discs</source>
        <translation>Discos recien&amp;tes</translation>
    </message>
    <message>
        <source>Look Up &amp;This Disc Again</source>
        <translation>Buscar &amp;otra vez este disco</translation>
    </message>
    <message>
        <source>&amp;Submit Disc to MusicBrainz...</source>
        <translation>Enviar disco a &amp;MusicBrainz...</translation>
    </message>
    <message>
        <source>Open Disc Image</source>
        <translation>Abrir imagen de disco</translation>
    </message>
    <message>
        <source>Disc images (*.cue *.toc *.CUE *.TOC);;All files (*)</source>
        <translation>Imágenes de disco (*.cue *.toc *.CUE *.TOC);;Todos los archivos (*)</translation>
    </message>
    <message>
        <source>Demo Disc</source>
        <translation>Disco de demostración</translation>
    </message>
    <message>
        <source>Disc Image</source>
        <translation>Imagen de disco</translation>
    </message>
    <message>
        <source>Disc Image (%1)</source>
        <translation>Imagen de disco (%1)</translation>
    </message>
</context>
<context>
    <name>TMyDiscMan</name>
    <message>
        <source>Not yet set</source>
        <translation>Aún sin definir</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Desconocido</translation>
    </message>
    <message>
        <source>No Title</source>
        <translation>Sin título</translation>
    </message>
    <message>
        <source>No Name</source>
        <translation>Sin nombre</translation>
    </message>
    <message>
        <source>Track %1</source>
        <translation>Pista %1</translation>
    </message>
</context>
<context>
    <name>TPanelReadout</name>
    <message>
        <source>No disc</source>
        <translation>Sin disco</translation>
    </message>
    <message>
        <source>Choosing track %1 to %2, %3</source>
        <translation>Eligiendo pista %1 a %2, %3</translation>
    </message>
    <message>
        <source>Track %1, %2</source>
        <translation>Pista %1, %2</translation>
    </message>
    <message>
        <source>, paused</source>
        <translation>, en pausa</translation>
    </message>
    <message>
        <source>, stopped</source>
        <translation>, detenido</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Tiempo</translation>
    </message>
</context>
<context>
    <name>TPlayButton</name>
    <message>
        <source>Play</source>
        <translation>Reproducir</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pausa</translation>
    </message>
</context>
<context>
    <name>TRepeatButton</name>
    <message>
        <source>Repeat</source>
        <translation>Repetir</translation>
    </message>
    <message>
        <source>Non Repeat</source>
        <translation>Sin repetir</translation>
    </message>
</context>
<context>
    <name>TSetNameForm</name>
    <message>
        <source>Artist Name</source>
        <translation>Artista</translation>
    </message>
    <message>
        <source>Album Name</source>
        <translation>Álbum</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Editar</translation>
    </message>
    <message>
        <source>&amp;Okey</source>
        <translation>&amp;Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Track %1</source>
        <translation>Pista %1</translation>
    </message>
    <message>
        <source>Track %1, %2</source>
        <translation>Pista %1, %2</translation>
    </message>
    <message>
        <source>Disc No. %1 %2 Tracks</source>
        <translation>Disco n.º %1 %2 pistas</translation>
    </message>
</context>
<context>
    <name>TStopButton</name>
    <message>
        <source>Stop</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>Eject</source>
        <translation>Expulsar</translation>
    </message>
    <message>
        <source>Inject</source>
        <translation>Cerrar la bandeja</translation>
    </message>
</context>
<context>
    <name>TTitleStrip</name>
    <message>
        <source>Title</source>
        <translation>Título</translation>
    </message>
</context>
<context>
    <name>TTrackButton</name>
    <message>
        <source>Track %1</source>
        <translation>Pista %1</translation>
    </message>
    <message>
        <source>Tracks %1 to %2</source>
        <translation>Pistas %1 a %2</translation>
    </message>
    <message>
        <source>Shows the track buttons from %1 on; then press the track</source>
        <translation>Muestra los botones de pista desde el %1; después pulse la pista</translation>
    </message>
</context>
<context>
    <name>TTrackNotices</name>
    <message>
        <source>Track %1</source>
        <translation>Pista %1</translation>
    </message>
</context>
</TS>
