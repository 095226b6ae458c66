<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="it_IT">
<context>
    <name>AutoUpdate</name>
    <message>
        <source>Update Note:</source>
        <translation>Note di aggiornamento:</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>A newer version of Lumaweave is available.</source>
        <translation>È disponibile una versione più recente di Lumaweave.</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Scarica</translation>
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
        <translation>Impossibile trovare il controller.</translation>
    </message>
    <message>
        <source>Controller number is repeated</source>
        <translation>Numero del controller ripetuto</translation>
    </message>
    <message>
        <source>A controller was found, but this user is not allowed to open it:
%1
To fix this, run %2, then unplug the controller, plug it in again and press "Rescan".</source>
        <translation>È stato trovato un controller, ma questo utente non ha il permesso di aprirlo:
%1
Esegui %2, scollega e ricollega il controller e premi «Ricerca di nuovo».</translation>
    </message>
    <message>
        <source>%1
placed: %2</source>
        <translation>%1
posizionati: %2</translation>
    </message>
    <message>
        <source>Please put on the Glacio DX water block and Glacio DX fans to the controller.</source>
        <translation>Collega al controller il waterblock Glacio DX e le ventole Glacio DX.</translation>
    </message>
    <message>
        <source>Please put on Vaultcase 350P top LED strip light and bottom  LED 
strip light to the controller.</source>
        <translation>Collega al controller la striscia LED superiore e la striscia LED
inferiore del Vaultcase 350P.</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fatto</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Ricerca di nuovo</translation>
    </message>
    <message>
        <source>Choose a controller on the left and click one of its ports: the port lights up red. Then drag a device picture onto the port; drag it off the port to empty it.</source>
        <translation>Scegli un controller a sinistra e fai clic su una delle sue porte: la porta si accende di rosso. Poi trascina l'immagine di un dispositivo sulla porta; trascinala fuori per svuotarla.</translation>
    </message>
    <message>
        <source>Use real hardware</source>
        <translation>Hardware reale</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Rete</translation>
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
        <translation>Non è stato indicato alcun nome di file.</translation>
    </message>
    <message>
        <source>%1 is a folder.</source>
        <translation>%1 è una cartella.</translation>
    </message>
    <message>
        <source>Cannot replace %1: %2</source>
        <translation>Impossibile sostituire %1: %2</translation>
    </message>
    <message>
        <source>The %1 database driver is missing.</source>
        <translation>Manca il driver del database %1.</translation>
    </message>
    <message>
        <source>Cannot save %1: %2</source>
        <translation>Impossibile salvare %1: %2</translation>
    </message>
    <message>
        <source>The project file %1 does not exist.</source>
        <translation>Il file di progetto %1 non esiste.</translation>
    </message>
    <message>
        <source>%1 is not a project file of this program, or is damaged: %2</source>
        <translation>%1 non è un progetto di questo programma o è danneggiato: %2</translation>
    </message>
    <message>
        <source>%1 is not a project file of this program: %2</source>
        <translation>%1 non è un progetto di questo programma: %2</translation>
    </message>
    <message>
        <source>%1 is damaged: %2</source>
        <translation>%1 è danneggiato: %2</translation>
    </message>
    <message>
        <source>No device of %1 matches the devices set up (by their number of LEDs); nothing was opened.</source>
        <translation>Nessun dispositivo di %1 corrisponde ai dispositivi configurati (per numero di LED); non è stato aperto nulla.</translation>
    </message>
    <message>
        <source>The devices were set up anew while %1 was read; open it again.</source>
        <translation>I dispositivi sono stati riconfigurati durante la lettura di %1; aprilo di nuovo.</translation>
    </message>
    <message>
        <source>%1 was not opened: %2</source>
        <translation>%1 non è stato aperto: %2</translation>
    </message>
    <message>
        <source>The show's song was left out: %1</source>
        <translation>La canzone dello spettacolo è stata esclusa: %1</translation>
    </message>
    <message>
        <source>its path is not text</source>
        <translation>il suo percorso non è testo</translation>
    </message>
    <message>
        <source>its path is empty, longer than %1 characters or holds a NUL</source>
        <translation>il suo percorso è vuoto, supera %1 caratteri o contiene un NUL</translation>
    </message>
    <message>
        <source>its offset %1 is not a whole number of ms in %2 ... %3</source>
        <translation>il suo scostamento %1 non è un numero intero di ms in %2 ... %3</translation>
    </message>
    <message>
        <source>The song %1 was not found; the show opens without it.</source>
        <translation>La canzone %1 non è stata trovata; lo spettacolo si apre senza.</translation>
    </message>
    <message>
        <source>%1 is not a regular file</source>
        <translation>%1 non è un file normale</translation>
    </message>
</context>
<context>
    <name>Loading_View</name>
    <message>
        <source>Can not Find VK BRAWNMEM</source>
        <translation>VK BRAWNMEM non trovato</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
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
        <translation>Impulso</translation>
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
        <translation>Movimento</translation>
    </message>
    <message>
        <source>Heap Up</source>
        <translation>Accumulo</translation>
    </message>
    <message>
        <source>Clockwise</source>
        <translation>Senso orario</translation>
    </message>
    <message>
        <source>  Counter
Clockwise</source>
        <translation>Senso
antiorario</translation>
    </message>
    <message>
        <source>Rotate +</source>
        <translation>Ruota +</translation>
    </message>
    <message>
        <source>Rotate -</source>
        <translation>Ruota -</translation>
    </message>
    <message>
        <source>Gradual</source>
        <translation>Sfumatura</translation>
    </message>
    <message>
        <source>Add Object</source>
        <translation>Aggiungi</translation>
    </message>
    <message>
        <source>Return</source>
        <translation>Indietro</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Apri</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Salva</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aiuto</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>Musica</translation>
    </message>
    <message>
        <source>Templates</source>
        <translation>Modelli</translation>
    </message>
    <message>
        <source>Functions</source>
        <translation>Funzioni</translation>
    </message>
    <message>
        <source>Timeline</source>
        <translation>Timeline</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>Salva file</translation>
    </message>
    <message>
        <source>Database Files (*.db)</source>
        <translation>File di database (*.db)</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>Apri file</translation>
    </message>
    <message>
        <source>Database files(*.db)</source>
        <translation>File di database(*.db)</translation>
    </message>
    <message>
        <source>Color Change</source>
        <translation>Cambio colore</translation>
    </message>
    <message>
        <source>Audio files</source>
        <translation>File audio</translation>
    </message>
</context>
<context>
    <name>PaletteWidget</name>
    <message>
        <source>Custom Color</source>
        <translation>Colori personalizzati</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Seleziona tutto</translation>
    </message>
</context>
<context>
    <name>devicechange_view</name>
    <message>
        <source>Controller cannot be found.</source>
        <translation>Controller non trovato.</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Salva</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
</context>
<context>
    <name>help_view</name>
    <message>
        <source>Drag &amp; Hold Mouse Key: Move the color block object.</source>
        <translation>Trascina tenendo premuto: sposta il blocco di colore.</translation>
    </message>
    <message>
        <source>Ctrl + Mouse Click: Multiple choose color block objects.</source>
        <translation>Ctrl + clic: selezione multipla dei blocchi di colore.</translation>
    </message>
    <message>
        <source>Shift + Left and Right key: Move the timeline to color block object top &amp; bottom.</source>
        <translation>Maiusc + sinistra/destra: porta la linea temporale all'inizio o alla fine di un blocco.</translation>
    </message>
    <message>
        <source>Ctrl + C: Copy the selected color block objects</source>
        <translation>Ctrl + C: copia i blocchi di colore selezionati</translation>
    </message>
    <message>
        <source>Ctrl + V: Paste the color block objects behind the timeline.</source>
        <translation>Ctrl + V: incolla i blocchi di colore dopo la linea temporale.</translation>
    </message>
    <message>
        <source>Ctrl + Z: Undo</source>
        <translation>Ctrl + Z: annulla</translation>
    </message>
    <message>
        <source>Delete: Remove the color block objects.</source>
        <translation>Canc: rimuovi i blocchi di colore.</translation>
    </message>
    <message>
        <source>Space: Play the edited lighting effect.</source>
        <translation>Spazio: riproduci l'effetto luminoso modificato.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Lumaweave %1 is free software: GNU General Public License, version 3 or later. No warranty.</source>
        <translation>Lumaweave %1 è software libero: GNU General Public License, versione 3 o successiva. Senza garanzia.</translation>
    </message>
</context>
<context>
    <name>messagecloseapp</name>
    <message>
        <source>Do you want to save this project?</source>
        <translation>Salvare questo progetto?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Sì</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
</context>
<context>
    <name>setting_view</name>
    <message>
        <source>Auto Update On</source>
        <translation>Aggiornamento auto</translation>
    </message>
    <message>
        <source>en</source>
        <translation>Inglese</translation>
    </message>
    <message>
        <source>tc</source>
        <translation>Cinese tradizionale</translation>
    </message>
    <message>
        <source>cn</source>
        <translation>Cinese semplificato</translation>
    </message>
    <message>
        <source>jp</source>
        <translation>Giapponese</translation>
    </message>
    <message>
        <source>kr</source>
        <translation>Coreano</translation>
    </message>
    <message>
        <source>ru</source>
        <translation>Russo</translation>
    </message>
    <message>
        <source>fr</source>
        <translation>Francese</translation>
    </message>
    <message>
        <source>de</source>
        <translation>Tedesco</translation>
    </message>
    <message>
        <source>sp</source>
        <translation>Spagnolo</translation>
    </message>
    <message>
        <source>it</source>
        <translation>Italiano</translation>
    </message>
    <message>
        <source>tl</source>
        <translation>Tailandese</translation>
    </message>
    <message>
        <source>Send usage report</source>
        <translation>Invia report di utilizzo</translation>
    </message>
    <message>
        <source>Audio offset (ms)</source>
        <translation>Ritardo audio (ms)</translation>
    </message>
    <message>
        <source>Lighting server</source>
        <translation>Server luci</translation>
    </message>
    <message>
        <source>Other programs on this PC may list the devices and set their colours</source>
        <translation>Altri programmi di questo PC possono elencare i dispositivi e impostarne i colori</translation>
    </message>
</context>
<context>
    <name>warning_view</name>
    <message>
        <source>Rescan</source>
        <translation>Ricerca di nuovo</translation>
    </message>
    <message>
        <source>Continue with the virtual rig</source>
        <translation>Continua con il banco virtuale</translation>
    </message>
    <message>
        <source>Set up and paint a show on emulated controllers, without hardware.</source>
        <translation>Configura e dipingi uno spettacolo su controller emulati, senza hardware.</translation>
    </message>
</context>
</TS>