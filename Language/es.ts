<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="es_ES">
<context>
    <name>AutoUpdate</name>
    <message>
        <source>Update Note:</source>
        <translation>Notas de la actualización:</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>A newer version of Lumaweave is available.</source>
        <translation>Hay una versión más reciente de Lumaweave.</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Descargar</translation>
    </message>
</context>
<context>
    <name>ControllerBox</name>
    <message>
        <source>Controller %1 (%2)</source>
        <translation>Controlador %1 (%2)</translation>
    </message>
</context>
<context>
    <name>Controller_view</name>
    <message>
        <source>Could not search controller.</source>
        <translation>No se pudo buscar el controlador.</translation>
    </message>
    <message>
        <source>Controller number is repeated</source>
        <translation>Número de controlador repetido</translation>
    </message>
    <message>
        <source>A controller was found, but this user is not allowed to open it:
%1
To fix this, run %2, then unplug the controller, plug it in again and press "Rescan".</source>
        <translation>Se encontró un controlador, pero este usuario no tiene permiso para abrirlo:
%1
Ejecute %2, desconecte y vuelva a conectar el controlador y pulse «Volver a buscar».</translation>
    </message>
    <message>
        <source>%1
placed: %2</source>
        <translation>%1
colocados: %2</translation>
    </message>
    <message>
        <source>Please put on the Glacio DX water block and Glacio DX fans to the controller.</source>
        <translation>Conecte al controlador el bloque de agua Glacio DX y los ventiladores Glacio DX.</translation>
    </message>
    <message>
        <source>Please put on Vaultcase 350P top LED strip light and bottom  LED 
strip light to the controller.</source>
        <translation>Conecte al controlador la tira LED superior y la tira LED
inferior del Vaultcase 350P.</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Volver a buscar</translation>
    </message>
    <message>
        <source>Choose a controller on the left and click one of its ports: the port lights up red. Then drag a device picture onto the port; drag it off the port to empty it.</source>
        <translation>Elija un controlador a la izquierda y haga clic en uno de sus puertos: el puerto se enciende en rojo. Luego arrastre la imagen de un dispositivo al puerto; arrástrela fuera para vaciarlo.</translation>
    </message>
    <message>
        <source>Use real hardware</source>
        <translation>Hardware real</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>%1: %2 LEDs</source>
        <translation>%1: %2 LED</translation>
    </message>
</context>
<context>
    <name>DataProcessing</name>
    <message>
        <source>No file name was given.</source>
        <translation>No se indicó ningún nombre de archivo.</translation>
    </message>
    <message>
        <source>%1 is a folder.</source>
        <translation>%1 es una carpeta.</translation>
    </message>
    <message>
        <source>Cannot replace %1: %2</source>
        <translation>No se puede reemplazar %1: %2</translation>
    </message>
    <message>
        <source>The %1 database driver is missing.</source>
        <translation>Falta el controlador de base de datos %1.</translation>
    </message>
    <message>
        <source>Cannot save %1: %2</source>
        <translation>No se puede guardar %1: %2</translation>
    </message>
    <message>
        <source>The project file %1 does not exist.</source>
        <translation>El archivo de proyecto %1 no existe.</translation>
    </message>
    <message>
        <source>%1 is not a project file of this program, or is damaged: %2</source>
        <translation>%1 no es un proyecto de este programa o está dañado: %2</translation>
    </message>
    <message>
        <source>%1 is not a project file of this program: %2</source>
        <translation>%1 no es un proyecto de este programa: %2</translation>
    </message>
    <message>
        <source>%1 is damaged: %2</source>
        <translation>%1 está dañado: %2</translation>
    </message>
    <message>
        <source>No device of %1 matches the devices set up (by their number of LEDs); nothing was opened.</source>
        <translation>Ningún dispositivo de %1 coincide con los dispositivos configurados (por su número de LED); no se abrió nada.</translation>
    </message>
    <message>
        <source>The devices were set up anew while %1 was read; open it again.</source>
        <translation>Los dispositivos se configuraron de nuevo mientras se leía %1; ábralo otra vez.</translation>
    </message>
    <message>
        <source>%1 was not opened: %2</source>
        <translation>No se abrió %1: %2</translation>
    </message>
    <message>
        <source>The show's song was left out: %1</source>
        <translation>Se omitió la canción del espectáculo: %1</translation>
    </message>
    <message>
        <source>its path is not text</source>
        <translation>su ruta no es texto</translation>
    </message>
    <message>
        <source>its path is empty, longer than %1 characters or holds a NUL</source>
        <translation>su ruta está vacía, supera los %1 caracteres o contiene un NUL</translation>
    </message>
    <message>
        <source>its offset %1 is not a whole number of ms in %2 ... %3</source>
        <translation>su desfase %1 no es un número entero de ms en %2 ... %3</translation>
    </message>
    <message>
        <source>The song %1 was not found; the show opens without it.</source>
        <translation>No se encontró la canción %1; el espectáculo se abre sin ella.</translation>
    </message>
    <message>
        <source>%1 is not a regular file</source>
        <translation>%1 no es un archivo normal</translation>
    </message>
</context>
<context>
    <name>Loading_View</name>
    <message>
        <source>Can not Find VK BRAWNMEM</source>
        <translation>No se encuentra VK BRAWNMEM</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Wave</source>
        <translation>Onda</translation>
    </message>
    <message>
        <source>Pulse</source>
        <translation>Pulso</translation>
    </message>
    <message>
        <source>Tempo 1</source>
        <translation>Tempo 1</translation>
    </message>
    <message>
        <source>Tempo 2</source>
        <translation>Tempo 2</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>Movimiento</translation>
    </message>
    <message>
        <source>Heap Up</source>
        <translation>Apilar</translation>
    </message>
    <message>
        <source>Clockwise</source>
        <translation>Sentido horario</translation>
    </message>
    <message>
        <source>  Counter
Clockwise</source>
        <translation>Sentido
antihorario</translation>
    </message>
    <message>
        <source>Rotate +</source>
        <translation>Rotar +</translation>
    </message>
    <message>
        <source>Rotate -</source>
        <translation>Rotar -</translation>
    </message>
    <message>
        <source>Gradual</source>
        <translation>Degradado</translation>
    </message>
    <message>
        <source>Add Object</source>
        <translation>Añadir</translation>
    </message>
    <message>
        <source>Return</source>
        <translation>Volver</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>Música</translation>
    </message>
    <message>
        <source>Templates</source>
        <translation>Plantillas</translation>
    </message>
    <message>
        <source>Functions</source>
        <translation>Funciones</translation>
    </message>
    <message>
        <source>Timeline</source>
        <translation>Línea de tiempo</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>Guardar archivo</translation>
    </message>
    <message>
        <source>Database Files (*.db)</source>
        <translation>Archivos de base de datos (*.db)</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>Abrir archivo</translation>
    </message>
    <message>
        <source>Database files(*.db)</source>
        <translation>Archivos de base de datos(*.db)</translation>
    </message>
    <message>
        <source>Color Change</source>
        <translation>Cambio de color</translation>
    </message>
    <message>
        <source>Audio files</source>
        <translation>Archivos de audio</translation>
    </message>
</context>
<context>
    <name>PaletteWidget</name>
    <message>
        <source>Custom Color</source>
        <translation>Colores personalizados</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Seleccionar todo</translation>
    </message>
</context>
<context>
    <name>devicechange_view</name>
    <message>
        <source>Controller cannot be found.</source>
        <translation>No se encuentra el controlador.</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>help_view</name>
    <message>
        <source>Drag &amp; Hold Mouse Key: Move the color block object.</source>
        <translation>Arrastrar con el botón pulsado: mover el bloque de color.</translation>
    </message>
    <message>
        <source>Ctrl + Mouse Click: Multiple choose color block objects.</source>
        <translation>Ctrl + clic: seleccionar varios bloques de color.</translation>
    </message>
    <message>
        <source>Shift + Left and Right key: Move the timeline to color block object top &amp; bottom.</source>
        <translation>Mayús + izquierda/derecha: llevar la línea de tiempo al inicio o al final de un bloque.</translation>
    </message>
    <message>
        <source>Ctrl + C: Copy the selected color block objects</source>
        <translation>Ctrl + C: copiar los bloques de color seleccionados</translation>
    </message>
    <message>
        <source>Ctrl + V: Paste the color block objects behind the timeline.</source>
        <translation>Ctrl + V: pegar los bloques de color tras la línea de tiempo.</translation>
    </message>
    <message>
        <source>Ctrl + Z: Undo</source>
        <translation>Ctrl + Z: deshacer</translation>
    </message>
    <message>
        <source>Delete: Remove the color block objects.</source>
        <translation>Supr: eliminar los bloques de color.</translation>
    </message>
    <message>
        <source>Space: Play the edited lighting effect.</source>
        <translation>Espacio: reproducir el efecto de luz editado.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Lumaweave %1 is free software: GNU General Public License, version 3 or later. No warranty.</source>
        <translation>Lumaweave %1 es software libre: GNU General Public License, versión 3 o posterior. Sin garantía.</translation>
    </message>
</context>
<context>
    <name>messagecloseapp</name>
    <message>
        <source>Do you want to save this project?</source>
        <translation>¿Guardar este proyecto?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Sí</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>setting_view</name>
    <message>
        <source>Auto Update On</source>
        <translation>Actualización auto</translation>
    </message>
    <message>
        <source>en</source>
        <translation>Inglés</translation>
    </message>
    <message>
        <source>tc</source>
        <translation>Chino tradicional</translation>
    </message>
    <message>
        <source>cn</source>
        <translation>Chino simplificado</translation>
    </message>
    <message>
        <source>jp</source>
        <translation>Japonés</translation>
    </message>
    <message>
        <source>kr</source>
        <translation>Coreano</translation>
    </message>
    <message>
        <source>ru</source>
        <translation>Ruso</translation>
    </message>
    <message>
        <source>fr</source>
        <translation>Francés</translation>
    </message>
    <message>
        <source>de</source>
        <translation>Alemán</translation>
    </message>
    <message>
        <source>sp</source>
        <translation>Español</translation>
    </message>
    <message>
        <source>it</source>
        <translation>Italiano</translation>
    </message>
    <message>
        <source>tl</source>
        <translation>Tailandés</translation>
    </message>
    <message>
        <source>Send usage report</source>
        <translation>Enviar informe de uso</translation>
    </message>
    <message>
        <source>Audio offset (ms)</source>
        <translation>Desfase de audio (ms)</translation>
    </message>
    <message>
        <source>Lighting server</source>
        <translation>Servidor de iluminación</translation>
    </message>
    <message>
        <source>Other programs on this PC may list the devices and set their colours</source>
        <translation>Otros programas de este PC pueden listar los dispositivos y fijar sus colores</translation>
    </message>
</context>
<context>
    <name>warning_view</name>
    <message>
        <source>Rescan</source>
        <translation>Volver a buscar</translation>
    </message>
    <message>
        <source>Continue with the virtual rig</source>
        <translation>Continuar con el equipo virtual</translation>
    </message>
    <message>
        <source>Set up and paint a show on emulated controllers, without hardware.</source>
        <translation>Configure y pinte un espectáculo en controladores emulados, sin hardware.</translation>
    </message>
</context>
</TS>