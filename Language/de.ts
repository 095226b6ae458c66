<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="de_DE">
<context>
    <name>AutoUpdate</name>
    <message>
        <source>Update Note:</source>
        <translation>Update-Hinweise:</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>A newer version of Lumaweave is available.</source>
        <translation>Eine neuere Version von Lumaweave ist verfügbar.</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Herunterladen</translation>
    </message>
</context>
<context>
    <name>ControllerBox</name>
    <message>
        <source>Controller %1 (%2)</source>
        <translation>Controller %1 (%2)</translation>
    </message>
</context>
<context>
    <name>Controller_view</name>
    <message>
        <source>Could not search controller.</source>
        <translation>Kein Controller gefunden.</translation>
    </message>
    <message>
        <source>Controller number is repeated</source>
        <translation>Controller-Nummer doppelt vergeben</translation>
    </message>
    <message>
        <source>A controller was found, but this user is not allowed to open it:
%1
To fix this, run %2, then unplug the controller, plug it in again and press "Rescan".</source>
        <translation>Ein Controller wurde gefunden, aber dieser Benutzer darf ihn nicht öffnen:
%1
Führen Sie %2 aus, stecken Sie den Controller ab und wieder an und drücken Sie „Erneut suchen“.</translation>
    </message>
    <message>
        <source>%1
placed: %2</source>
        <translation>%1
platziert: %2</translation>
    </message>
    <message>
        <source>Please put on the Glacio DX water block and Glacio DX fans to the controller.</source>
        <translation>Schließen Sie den Glacio-DX-Wasserblock und die Glacio-DX-Lüfter an den Controller an.</translation>
    </message>
    <message>
        <source>Please put on Vaultcase 350P top LED strip light and bottom  LED 
strip light to the controller.</source>
        <translation>Schließen Sie den oberen und den unteren LED-Streifen
des Vaultcase 350P an den Controller an.</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Erneut suchen</translation>
    </message>
    <message>
        <source>Choose a controller on the left and click one of its ports: the port lights up red. Then drag a device picture onto the port; drag it off the port to empty it.</source>
        <translation>Wählen Sie links einen Controller und klicken Sie auf einen Anschluss: Er leuchtet rot. Ziehen Sie dann ein Gerätebild auf den Anschluss; ziehen Sie es herunter, um ihn zu leeren.</translation>
    </message>
    <message>
        <source>Use real hardware</source>
        <translation>Echte Hardware</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Netzwerk</translation>
    </message>
    <message>
        <source>%1: %2 LEDs</source>
        <translation>%1: %2 LEDs</translation>
    </message>
</context>
<context>
    <name>DataProcessing</name>
    <message>
        <source>No file name was given.</source>
        <translation>Es wurde kein Dateiname angegeben.</translation>
    </message>
    <message>
        <source>%1 is a folder.</source>
        <translation>%1 ist ein Ordner.</translation>
    </message>
    <message>
        <source>Cannot replace %1: %2</source>
        <translation>%1 kann nicht ersetzt werden: %2</translation>
    </message>
    <message>
        <source>The %1 database driver is missing.</source>
        <translation>Der Datenbanktreiber %1 fehlt.</translation>
    </message>
    <message>
        <source>Cannot save %1: %2</source>
        <translation>%1 kann nicht gespeichert werden: %2</translation>
    </message>
    <message>
        <source>The project file %1 does not exist.</source>
        <translation>Die Projektdatei %1 existiert nicht.</translation>
    </message>
    <message>
        <source>%1 is not a project file of this program, or is damaged: %2</source>
        <translation>%1 ist keine Projektdatei dieses Programms oder beschädigt: %2</translation>
    </message>
    <message>
        <source>%1 is not a project file of this program: %2</source>
        <translation>%1 ist keine Projektdatei dieses Programms: %2</translation>
    </message>
    <message>
        <source>%1 is damaged: %2</source>
        <translation>%1 ist beschädigt: %2</translation>
    </message>
    <message>
        <source>No device of %1 matches the devices set up (by their number of LEDs); nothing was opened.</source>
        <translation>Kein Gerät in %1 passt zu den eingerichteten Geräten (nach Anzahl der LEDs); nichts wurde geöffnet.</translation>
    </message>
    <message>
        <source>The devices were set up anew while %1 was read; open it again.</source>
        <translation>Die Geräte wurden neu eingerichtet, während %1 gelesen wurde; öffnen Sie die Datei erneut.</translation>
    </message>
    <message>
        <source>%1 was not opened: %2</source>
        <translation>%1 wurde nicht geöffnet: %2</translation>
    </message>
    <message>
        <source>The show's song was left out: %1</source>
        <translation>Das Lied der Show wurde ausgelassen: %1</translation>
    </message>
    <message>
        <source>its path is not text</source>
        <translation>sein Pfad ist kein Text</translation>
    </message>
    <message>
        <source>its path is empty, longer than %1 characters or holds a NUL</source>
        <translation>sein Pfad ist leer, länger als %1 Zeichen oder enthält ein NUL</translation>
    </message>
    <message>
        <source>its offset %1 is not a whole number of ms in %2 ... %3</source>
        <translation>sein Versatz %1 ist keine ganze Zahl von ms in %2 ... %3</translation>
    </message>
    <message>
        <source>The song %1 was not found; the show opens without it.</source>
        <translation>Das Lied %1 wurde nicht gefunden; die Show öffnet sich ohne es.</translation>
    </message>
    <message>
        <source>%1 is not a regular file</source>
        <translation>%1 ist keine gewöhnliche Datei</translation>
    </message>
</context>
<context>
    <name>Loading_View</name>
    <message>
        <source>Can not Find VK BRAWNMEM</source>
        <translation>VK BRAWNMEM nicht gefunden</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Wave</source>
        <translation>Welle</translation>
    </message>
    <message>
        <source>Pulse</source>
        <translation>Puls</translation>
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
        <translation>Bewegung</translation>
    </message>
    <message>
        <source>Heap Up</source>
        <translation>Stapeln</translation>
    </message>
    <message>
        <source>Clockwise</source>
        <translation>Im Uhr­zeiger­sinn</translation>
    </message>
    <message>
        <source>  Counter
Clockwise</source>
        <translation>Gegen den
Uhr­zeiger­sinn</translation>
    </message>
    <message>
        <source>Rotate +</source>
        <translation>Drehen +</translation>
    </message>
    <message>
        <source>Rotate -</source>
        <translation>Drehen -</translation>
    </message>
    <message>
        <source>Gradual</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>Add Object</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Return</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>Musik</translation>
    </message>
    <message>
        <source>Templates</source>
        <translation>Vorlagen</translation>
    </message>
    <message>
        <source>Functions</source>
        <translation>Funktionen</translation>
    </message>
    <message>
        <source>Timeline</source>
        <translation>Zeitleiste</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>Datei speichern</translation>
    </message>
    <message>
        <source>Database Files (*.db)</source>
        <translation>Datenbankdateien (*.db)</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>Database files(*.db)</source>
        <translation>Datenbankdateien(*.db)</translation>
    </message>
    <message>
        <source>Color Change</source>
        <translation>Farbwechsel</translation>
    </message>
    <message>
        <source>Audio files</source>
        <translation>Audiodateien</translation>
    </message>
</context>
<context>
    <name>PaletteWidget</name>
    <message>
        <source>Custom Color</source>
        <translation>Benutzerdefinierte Farben</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alle auswählen</translation>
    </message>
</context>
<context>
    <name>devicechange_view</name>
    <message>
        <source>Controller cannot be found.</source>
        <translation>Controller nicht gefunden.</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>help_view</name>
    <message>
        <source>Drag &amp; Hold Mouse Key: Move the color block object.</source>
        <translation>Ziehen mit gedrückter Maustaste: Farbblock verschieben.</translation>
    </message>
    <message>
        <source>Ctrl + Mouse Click: Multiple choose color block objects.</source>
        <translation>Strg + Mausklick: Mehrere Farbblöcke auswählen.</translation>
    </message>
    <message>
        <source>Shift + Left and Right key: Move the timeline to color block object top &amp; bottom.</source>
        <translation>Umschalt + Links/Rechts: Zeitlinie an Anfang oder Ende eines Farbblocks setzen.</translation>
    </message>
    <message>
        <source>Ctrl + C: Copy the selected color block objects</source>
        <translation>Strg + C: Ausgewählte Farbblöcke kopieren</translation>
    </message>
    <message>
        <source>Ctrl + V: Paste the color block objects behind the timeline.</source>
        <translation>Strg + V: Farbblöcke hinter der Zeitlinie einfügen.</translation>
    </message>
    <message>
        <source>Ctrl + Z: Undo</source>
        <translation>Strg + Z: Rückgängig</translation>
    </message>
    <message>
        <source>Delete: Remove the color block objects.</source>
        <translation>Entf: Farbblöcke entfernen.</translation>
    </message>
    <message>
        <source>Space: Play the edited lighting effect.</source>
        <translation>Leertaste: Bearbeiteten Lichteffekt abspielen.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Lumaweave %1 is free software: GNU General Public License, version 3 or later. No warranty.</source>
        <translation>Lumaweave %1 ist freie Software: GNU General Public License, Version 3 oder später. Ohne Gewährleistung.</translation>
    </message>
</context>
<context>
    <name>messagecloseapp</name>
    <message>
        <source>Do you want to save this project?</source>
        <translation>Dieses Projekt speichern?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>setting_view</name>
    <message>
        <source>Auto Update On</source>
        <translation>Auto-Update an</translation>
    </message>
    <message>
        <source>en</source>
        <translation>Englisch</translation>
    </message>
    <message>
        <source>tc</source>
        <translation>Traditionelles Chinesisch</translation>
    </message>
    <message>
        <source>cn</source>
        <translation>Vereinfachtes Chinesisch</translation>
    </message>
    <message>
        <source>jp</source>
        <translation>Japanisch</translation>
    </message>
    <message>
        <source>kr</source>
        <translation>Koreanisch</translation>
    </message>
    <message>
        <source>ru</source>
        <translation>Russisch</translation>
    </message>
    <message>
        <source>fr</source>
        <translation>Französisch</translation>
    </message>
    <message>
        <source>de</source>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>sp</source>
        <translation>Spanisch</translation>
    </message>
    <message>
        <source>it</source>
        <translation>Italienisch</translation>
    </message>
    <message>
        <source>tl</source>
        <translation>Thailändisch</translation>
    </message>
    <message>
        <source>Send usage report</source>
        <translation>Nutzungsbericht senden</translation>
    </message>
    <message>
        <source>Audio offset (ms)</source>
        <translation>Audioversatz (ms)</translation>
    </message>
    <message>
        <source>Lighting server</source>
        <translation>Lichtserver</translation>
    </message>
    <message>
        <source>Other programs on this PC may list the devices and set their colours</source>
        <translation>Andere Programme auf diesem PC dürfen die Geräte auflisten und ihre Farben setzen</translation>
    </message>
</context>
<context>
    <name>warning_view</name>
    <message>
        <source>Rescan</source>
        <translation>Erneut suchen</translation>
    </message>
    <message>
        <source>Continue with the virtual rig</source>
        <translation>Mit dem virtuellen Aufbau fortfahren</translation>
    </message>
    <message>
        <source>Set up and paint a show on emulated controllers, without hardware.</source>
        <translation>Einrichten und eine Show auf emulierten Controllern gestalten, ohne Hardware.</translation>
    </message>
</context>
</TS>