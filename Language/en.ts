<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="en_US">
<context>
    <name>AutoUpdate</name>
    <message>
        <source>Update Note:</source>
        <translation>Update Note:</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>A newer version of Lumaweave is available.</source>
        <translation>A newer version of Lumaweave is available.</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Download</translation>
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
        <translation>Could not search controller.</translation>
    </message>
    <message>
        <source>Controller number is repeated</source>
        <translation>Controller number is repeated</translation>
    </message>
    <message>
        <source>A controller was found, but this user is not allowed to open it:
%1
To fix this, run %2, then unplug the controller, plug it in again and press "Rescan".</source>
        <translation>A controller was found, but this user is not allowed to open it:
%1
To fix this, run %2, then unplug the controller, plug it in again and press "Rescan".</translation>
    </message>
    <message>
        <source>%1
placed: %2</source>
        <translation>%1
placed: %2</translation>
    </message>
    <message>
        <source>Please put on the Glacio DX water block and Glacio DX fans to the controller.</source>
        <translation>Please put on the Glacio DX water block and Glacio DX fans to the controller.</translation>
    </message>
    <message>
        <source>Please put on Vaultcase 350P top LED strip light and bottom  LED 
strip light to the controller.</source>
        <translation>Please put on Vaultcase 350P top LED strip light and bottom  LED 
strip light to the controller.</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Rescan</translation>
    </message>
    <message>
        <source>Choose a controller on the left and click one of its ports: the port lights up red. Then drag a device picture onto the port; drag it off the port to empty it.</source>
        <translation>Choose a controller on the left and click one of its ports: the port lights up red. Then drag a device picture onto the port; drag it off the port to empty it.</translation>
    </message>
    <message>
        <source>Use real hardware</source>
        <translation>Use real hardware</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Network</translation>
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
        <translation>No file name was given.</translation>
    </message>
    <message>
        <source>%1 is a folder.</source>
        <translation>%1 is a folder.</translation>
    </message>
    <message>
        <source>Cannot replace %1: %2</source>
        <translation>Cannot replace %1: %2</translation>
    </message>
    <message>
        <source>The %1 database driver is missing.</source>
        <translation>The %1 database driver is missing.</translation>
    </message>
    <message>
        <source>Cannot save %1: %2</source>
        <translation>Cannot save %1: %2</translation>
    </message>
    <message>
        <source>The project file %1 does not exist.</source>
        <translation>The project file %1 does not exist.</translation>
    </message>
    <message>
        <source>%1 is not a project file of this program, or is damaged: %2</source>
        <translation>%1 is not a project file of this program, or is damaged: %2</translation>
    </message>
    <message>
        <source>%1 is not a project file of this program: %2</source>
        <translation>%1 is not a project file of this program: %2</translation>
    </message>
    <message>
        <source>%1 is damaged: %2</source>
        <translation>%1 is damaged: %2</translation>
    </message>
    <message>
        <source>No device of %1 matches the devices set up (by their number of LEDs); nothing was opened.</source>
        <translation>No device of %1 matches the devices set up (by their number of LEDs); nothing was opened.</translation>
    </message>
    <message>
        <source>The devices were set up anew while %1 was read; open it again.</source>
        <translation>The devices were set up anew while %1 was read; open it again.</translation>
    </message>
    <message>
        <source>%1 was not opened: %2</source>
        <translation>%1 was not opened: %2</translation>
    </message>
    <message>
        <source>The show's song was left out: %1</source>
        <translation>The show's song was left out: %1</translation>
    </message>
    <message>
        <source>its path is not text</source>
        <translation>its path is not text</translation>
    </message>
    <message>
        <source>its path is empty, longer than %1 characters or holds a NUL</source>
        <translation>its path is empty, longer than %1 characters or holds a NUL</translation>
    </message>
    <message>
        <source>its offset %1 is not a whole number of ms in %2 ... %3</source>
        <translation>its offset %1 is not a whole number of ms in %2 ... %3</translation>
    </message>
    <message>
        <source>The song %1 was not found; the show opens without it.</source>
        <translation>The song %1 was not found; the show opens without it.</translation>
    </message>
    <message>
        <source>%1 is not a regular file</source>
        <translation>%1 is not a regular file</translation>
    </message>
</context>
<context>
    <name>Loading_View</name>
    <message>
        <source>Can not Find VK BRAWNMEM</source>
        <translation>Can not Find VK BRAWNMEM</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Wave</source>
        <translation>Wave</translation>
    </message>
    <message>
        <source>Pulse</source>
        <translation>Pulse</translation>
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
        <translation>Motion</translation>
    </message>
    <message>
        <source>Heap Up</source>
        <translation>Heap Up</translation>
    </message>
    <message>
        <source>Clockwise</source>
        <translation>Clockwise</translation>
    </message>
    <message>
        <source>  Counter
Clockwise</source>
        <translation>  Counter
Clockwise</translation>
    </message>
    <message>
        <source>Rotate +</source>
        <translation>Rotate +</translation>
    </message>
    <message>
        <source>Rotate -</source>
        <translation>Rotate -</translation>
    </message>
    <message>
        <source>Gradual</source>
        <translation>Gradual</translation>
    </message>
    <message>
        <source>Add Object</source>
        <translation>Add Object</translation>
    </message>
    <message>
        <source>Return</source>
        <translation>Return</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>Music</translation>
    </message>
    <message>
        <source>Templates</source>
        <translation>Templates</translation>
    </message>
    <message>
        <source>Functions</source>
        <translation>Functions</translation>
    </message>
    <message>
        <source>Timeline</source>
        <translation>Timeline</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>Save file</translation>
    </message>
    <message>
        <source>Database Files (*.db)</source>
        <translation>Database Files (*.db)</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>Database files(*.db)</source>
        <translation>Database files(*.db)</translation>
    </message>
    <message>
        <source>Color Change</source>
        <translation>Color Change</translation>
    </message>
    <message>
        <source>Audio files</source>
        <translation>Audio files</translation>
    </message>
</context>
<context>
    <name>PaletteWidget</name>
    <message>
        <source>Custom Color</source>
        <translation>Custom Color</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Select All</translation>
    </message>
</context>
<context>
    <name>devicechange_view</name>
    <message>
        <source>Controller cannot be found.</source>
        <translation>Controller cannot be found.</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>help_view</name>
    <message>
        <source>Drag &amp; Hold Mouse Key: Move the color block object.</source>
        <translation>Drag &amp; Hold Mouse Key: Move the color block object.</translation>
    </message>
    <message>
        <source>Ctrl + Mouse Click: Multiple choose color block objects.</source>
        <translation>Ctrl + Mouse Click: Multiple choose color block objects.</translation>
    </message>
    <message>
        <source>Shift + Left and Right key: Move the timeline to color block object top &amp; bottom.</source>
        <translation>Shift + Left and Right key: Move the timeline to color block object top &amp; bottom.</translation>
    </message>
    <message>
        <source>Ctrl + C: Copy the selected color block objects</source>
        <translation>Ctrl + C: Copy the selected color block objects</translation>
    </message>
    <message>
        <source>Ctrl + V: Paste the color block objects behind the timeline.</source>
        <translation>Ctrl + V: Paste the color block objects behind the timeline.</translation>
    </message>
    <message>
        <source>Ctrl + Z: Undo</source>
        <translation>Ctrl + Z: Undo</translation>
    </message>
    <message>
        <source>Delete: Remove the color block objects.</source>
        <translation>Delete: Remove the color block objects.</translation>
    </message>
    <message>
        <source>Space: Play the edited lighting effect.</source>
        <translation>Space: Play the edited lighting effect.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Lumaweave %1 is free software: GNU General Public License, version 3 or later. No warranty.</source>
        <translation>Lumaweave %1 is free software: GNU General Public License, version 3 or later. No warranty.</translation>
    </message>
</context>
<context>
    <name>messagecloseapp</name>
    <message>
        <source>Do you want to save this project?</source>
        <translation>Do you want to save this project?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>setting_view</name>
    <message>
        <source>Auto Update On</source>
        <translation>Auto Update On</translation>
    </message>
    <message>
        <source>en</source>
        <translation>en</translation>
    </message>
    <message>
        <source>tc</source>
        <translation>tc</translation>
    </message>
    <message>
        <source>cn</source>
        <translation>cn</translation>
    </message>
    <message>
        <source>jp</source>
        <translation>jp</translation>
    </message>
    <message>
        <source>kr</source>
        <translation>kr</translation>
    </message>
    <message>
        <source>ru</source>
        <translation>ru</translation>
    </message>
    <message>
        <source>fr</source>
        <translation>fr</translation>
    </message>
    <message>
        <source>de</source>
        <translation>de</translation>
    </message>
    <message>
        <source>sp</source>
        <translation>sp</translation>
    </message>
    <message>
        <source>it</source>
        <translation>it</translation>
    </message>
    <message>
        <source>tl</source>
        <translation>tl</translation>
    </message>
    <message>
        <source>Send usage report</source>
        <translation>Send usage report</translation>
    </message>
    <message>
        <source>Audio offset (ms)</source>
        <translation>Audio offset (ms)</translation>
    </message>
    <message>
        <source>Lighting server</source>
        <translation>Lighting server</translation>
    </message>
    <message>
        <source>Other programs on this PC may list the devices and set their colours</source>
        <translation>Other programs on this PC may list the devices and set their colours</translation>
    </message>
</context>
<context>
    <name>warning_view</name>
    <message>
        <source>Rescan</source>
        <translation>Rescan</translation>
    </message>
    <message>
        <source>Continue with the virtual rig</source>
        <translation>Continue with the virtual rig</translation>
    </message>
    <message>
        <source>Set up and paint a show on emulated controllers, without hardware.</source>
        <translation>Set up and paint a show on emulated controllers, without hardware.</translation>
    </message>
</context>
</TS>