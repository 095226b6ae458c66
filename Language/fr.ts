<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="fr_FR">
<context>
    <name>AutoUpdate</name>
    <message>
        <source>Update Note:</source>
        <translation>Notes de mise à jour :</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>A newer version of Lumaweave is available.</source>
        <translation>Une nouvelle version de Lumaweave est disponible.</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Télécharger</translation>
    </message>
</context>
<context>
    <name>ControllerBox</name>
    <message>
        <source>Controller %1 (%2)</source>
        <translation>Contrôleur %1 (%2)</translation>
    </message>
</context>
<context>
    <name>Controller_view</name>
    <message>
        <source>Could not search controller.</source>
        <translation>Aucun contrôleur trouvé.</translation>
    </message>
    <message>
        <source>Controller number is repeated</source>
        <translation>Numéro de contrôleur en double</translation>
    </message>
    <message>
        <source>A controller was found, but this user is not allowed to open it:
%1
To fix this, run %2, then unplug the controller, plug it in again and press "Rescan".</source>
        <translation>Un contrôleur a été trouvé, mais cet utilisateur n'a pas le droit de l'ouvrir :
%1
Exécutez %2, débranchez puis rebranchez le contrôleur et appuyez sur « Relancer la recherche ».</translation>
    </message>
    <message>
        <source>%1
placed: %2</source>
        <translation>%1
placés : %2</translation>
    </message>
    <message>
        <source>Please put on the Glacio DX water block and Glacio DX fans to the controller.</source>
        <translation>Branchez au contrôleur le waterblock Glacio DX et les ventilateurs Glacio DX.</translation>
    </message>
    <message>
        <source>Please put on Vaultcase 350P top LED strip light and bottom  LED 
strip light to the controller.</source>
        <translation>Branchez au contrôleur la bande LED supérieure et la bande LED
inférieure du Vaultcase 350P.</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Relancer la recherche</translation>
    </message>
    <message>
        <source>Choose a controller on the left and click one of its ports: the port lights up red. Then drag a device picture onto the port; drag it off the port to empty it.</source>
        <translation>Choisissez un contrôleur à gauche et cliquez sur l'un de ses ports : le port s'allume en rouge. Faites ensuite glisser l'image d'un appareil sur le port ; faites-la glisser hors du port pour le vider.</translation>
    </message>
    <message>
        <source>Use real hardware</source>
        <translation>Matériel réel</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Réseau</translation>
    </message>
    <message>
        <source>%1: %2 LEDs</source>
        <translation>%1 : %2 LED</translation>
    </message>
</context>
<context>
    <name>DataProcessing</name>
    <message>
        <source>No file name was given.</source>
        <translation>Aucun nom de fichier n'a été donné.</translation>
    </message>
    <message>
        <source>%1 is a folder.</source>
        <translation>%1 est un dossier.</translation>
    </message>
    <message>
        <source>Cannot replace %1: %2</source>
        <translation>Impossible de remplacer %1 : %2</translation>
    </message>
    <message>
        <source>The %1 database driver is missing.</source>
        <translation>Le pilote de base de données %1 est absent.</translation>
    </message>
    <message>
        <source>Cannot save %1: %2</source>
        <translation>Impossible d'enregistrer %1 : %2</translation>
    </message>
    <message>
        <source>The project file %1 does not exist.</source>
        <translation>Le fichier de projet %1 n'existe pas.</translation>
    </message>
    <message>
        <source>%1 is not a project file of this program, or is damaged: %2</source>
        <translation>%1 n'est pas un projet de ce programme, ou il est endommagé : %2</translation>
    </message>
    <message>
        <source>%1 is not a project file of this program: %2</source>
        <translation>%1 n'est pas un projet de ce programme : %2</translation>
    </message>
    <message>
        <source>%1 is damaged: %2</source>
        <translation>%1 est endommagé : %2</translation>
    </message>
    <message>
        <source>No device of %1 matches the devices set up (by their number of LEDs); nothing was opened.</source>
        <translation>Aucun appareil de %1 ne correspond aux appareils configurés (par leur nombre de LED) ; rien n'a été ouvert.</translation>
    </message>
    <message>
        <source>The devices were set up anew while %1 was read; open it again.</source>
        <translation>Les appareils ont été reconfigurés pendant la lecture de %1 ; ouvrez-le à nouveau.</translation>
    </message>
    <message>
        <source>%1 was not opened: %2</source>
        <translation>%1 n'a pas été ouvert : %2</translation>
    </message>
    <message>
        <source>The show's song was left out: %1</source>
        <translation>La chanson du spectacle a été laissée de côté : %1</translation>
    </message>
    <message>
        <source>its path is not text</source>
        <translation>son chemin n'est pas du texte</translation>
    </message>
    <message>
        <source>its path is empty, longer than %1 characters or holds a NUL</source>
        <translation>son chemin est vide, dépasse %1 caractères ou contient un NUL</translation>
    </message>
    <message>
        <source>its offset %1 is not a whole number of ms in %2 ... %3</source>
        <translation>son décalage %1 n'est pas un nombre entier de ms entre %2 et %3</translation>
    </message>
    <message>
        <source>The song %1 was not found; the show opens without it.</source>
        <translation>La chanson %1 est introuvable ; le spectacle s'ouvre sans elle.</translation>
    </message>
    <message>
        <source>%1 is not a regular file</source>
        <translation>%1 n'est pas un fichier ordinaire</translation>
    </message>
</context>
<context>
    <name>Loading_View</name>
    <message>
        <source>Can not Find VK BRAWNMEM</source>
        <translation>VK BRAWNMEM introuvable</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Wave</source>
        <translation>Vague</translation>
    </message>
    <message>
        <source>Pulse</source>
        <translation>Pulsation</translation>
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
        <translation>Mouvement</translation>
    </message>
    <message>
        <source>Heap Up</source>
        <translation>Empilement</translation>
    </message>
    <message>
        <source>Clockwise</source>
        <translation>Sens horaire</translation>
    </message>
    <message>
        <source>  Counter
Clockwise</source>
        <translation>Sens
anti-horaire</translation>
    </message>
    <message>
        <source>Rotate +</source>
        <translation>Rotation +</translation>
    </message>
    <message>
        <source>Rotate -</source>
        <translation>Rotation -</translation>
    </message>
    <message>
        <source>Gradual</source>
        <translation>Dégradé</translation>
    </message>
    <message>
        <source>Add Object</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Return</source>
        <translation>Retour</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>Musique</translation>
    </message>
    <message>
        <source>Templates</source>
        <translation>Modèles</translation>
    </message>
    <message>
        <source>Functions</source>
        <translation>Fonctions</translation>
    </message>
    <message>
        <source>Timeline</source>
        <translation>Chronologie</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>Enregistrer le fichier</translation>
    </message>
    <message>
        <source>Database Files (*.db)</source>
        <translation>Fichiers de base de données (*.db)</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>Ouvrir un fichier</translation>
    </message>
    <message>
        <source>Database files(*.db)</source>
        <translation>Fichiers de base de données(*.db)</translation>
    </message>
    <message>
        <source>Color Change</source>
        <translation>Changement de couleur</translation>
    </message>
    <message>
        <source>Audio files</source>
        <translation>Fichiers audio</translation>
    </message>
</context>
<context>
    <name>PaletteWidget</name>
    <message>
        <source>Custom Color</source>
        <translation>Couleurs personnalisées</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Tout sélectionner</translation>
    </message>
</context>
<context>
    <name>devicechange_view</name>
    <message>
        <source>Controller cannot be found.</source>
        <translation>Contrôleur introuvable.</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
</context>
<context>
    <name>help_view</name>
    <message>
        <source>Drag &amp; Hold Mouse Key: Move the color block object.</source>
        <translation>Glisser en maintenant le bouton : déplacer le bloc de couleur.</translation>
    </message>
    <message>
        <source>Ctrl + Mouse Click: Multiple choose color block objects.</source>
        <translation>Ctrl + clic : sélection multiple de blocs de couleur.</translation>
    </message>
    <message>
        <source>Shift + Left and Right key: Move the timeline to color block object top &amp; bottom.</source>
        <translation>Maj + gauche/droite : placer la ligne de temps au début ou à la fin d'un bloc.</translation>
    </message>
    <message>
        <source>Ctrl + C: Copy the selected color block objects</source>
        <translation>Ctrl + C : copier les blocs de couleur sélectionnés</translation>
    </message>
    <message>
        <source>Ctrl + V: Paste the color block objects behind the timeline.</source>
        <translation>Ctrl + V : coller les blocs de couleur après la ligne de temps.</translation>
    </message>
    <message>
        <source>Ctrl + Z: Undo</source>
        <translation>Ctrl + Z : annuler</translation>
    </message>
    <message>
        <source>Delete: Remove the color block objects.</source>
        <translation>Suppr : supprimer les blocs de couleur.</translation>
    </message>
    <message>
        <source>Space: Play the edited lighting effect.</source>
        <translation>Espace : lire l'effet lumineux édité.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Lumaweave %1 is free software: GNU General Public License, version 3 or later. No warranty.</source>
        <translation>Lumaweave %1 est un logiciel libre : GNU General Public License, version 3 ou ultérieure. Sans garantie.</translation>
    </message>
</context>
<context>
    <name>messagecloseapp</name>
    <message>
        <source>Do you want to save this project?</source>
        <translation>Enregistrer ce projet ?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Oui</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Non</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>setting_view</name>
    <message>
        <source>Auto Update On</source>
        <translation>Mise à jour auto</translation>
    </message>
    <message>
        <source>en</source>
        <translation>Anglais</translation>
    </message>
    <message>
        <source>tc</source>
        <translation>Chinois traditionnel</translation>
    </message>
    <message>
        <source>cn</source>
        <translation>Chinois simplifié</translation>
    </message>
    <message>
        <source>jp</source>
        <translation>Japonais</translation>
    </message>
    <message>
        <source>kr</source>
        <translation>Coréen</translation>
    </message>
    <message>
        <source>ru</source>
        <translation>Russe</translation>
    </message>
    <message>
        <source>fr</source>
        <translation>Français</translation>
    </message>
    <message>
        <source>de</source>
        <translation>Allemand</translation>
    </message>
    <message>
        <source>sp</source>
        <translation>Espagnol</translation>
    </message>
    <message>
        <source>it</source>
        <translation>Italien</translation>
    </message>
    <message>
        <source>tl</source>
        <translation>Thaï</translation>
    </message>
    <message>
        <source>Send usage report</source>
        <translation>Envoyer les statistiques</translation>
    </message>
    <message>
        <source>Audio offset (ms)</source>
        <translation>Décalage audio (ms)</translation>
    </message>
    <message>
        <source>Lighting server</source>
        <translation>Serveur d'éclairage</translation>
    </message>
    <message>
        <source>Other programs on this PC may list the devices and set their colours</source>
        <translation>Les autres programmes de ce PC peuvent lister les appareils et régler leurs couleurs</translation>
    </message>
</context>
<context>
    <name>warning_view</name>
    <message>
        <source>Rescan</source>
        <translation>Relancer la recherche</translation>
    </message>
    <message>
        <source>Continue with the virtual rig</source>
        <translation>Continuer avec le banc virtuel</translation>
    </message>
    <message>
        <source>Set up and paint a show on emulated controllers, without hardware.</source>
        <translation>Configurez et peignez un spectacle sur des contrôleurs émulés, sans matériel.</translation>
    </message>
</context>
</TS>