<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="ru_RU">
<context>
    <name>AutoUpdate</name>
    <message>
        <source>Update Note:</source>
        <translation>Об обновлении:</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>A newer version of Lumaweave is available.</source>
        <translation>Доступна новая версия Lumaweave.</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Скачать</translation>
    </message>
</context>
<context>
    <name>ControllerBox</name>
    <message>
        <source>Controller %1 (%2)</source>
        <translation>Контроллер %1 (%2)</translation>
    </message>
</context>
<context>
    <name>Controller_view</name>
    <message>
        <source>Could not search controller.</source>
        <translation>Не удалось найти контроллер.</translation>
    </message>
    <message>
        <source>Controller number is repeated</source>
        <translation>Номер контроллера повторяется</translation>
    </message>
    <message>
        <source>A controller was found, but this user is not allowed to open it:
%1
To fix this, run %2, then unplug the controller, plug it in again and press "Rescan".</source>
        <translation>Контроллер найден, но у этого пользователя нет прав на его открытие:
%1
Выполните %2, затем отключите и снова подключите контроллер и нажмите «Повторить поиск».</translation>
    </message>
    <message>
        <source>%1
placed: %2</source>
        <translation>%1
размещено: %2</translation>
    </message>
    <message>
        <source>Please put on the Glacio DX water block and Glacio DX fans to the controller.</source>
        <translation>Подключите к контроллеру водоблок Glacio DX и вентиляторы Glacio DX.</translation>
    </message>
    <message>
        <source>Please put on Vaultcase 350P top LED strip light and bottom  LED 
strip light to the controller.</source>
        <translation>Подключите к контроллеру верхнюю и нижнюю светодиодные
ленты Vaultcase 350P.</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Готово</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Повторить поиск</translation>
    </message>
    <message>
        <source>Choose a controller on the left and click one of its ports: the port lights up red. Then drag a device picture onto the port; drag it off the port to empty it.</source>
        <translation>Выберите контроллер слева и щёлкните один из его портов: порт загорится красным. Затем перетащите изображение устройства на порт; чтобы освободить порт, перетащите его обратно.</translation>
    </message>
    <message>
        <source>Use real hardware</source>
        <translation>Настоящее оборудование</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Сеть</translation>
    </message>
    <message>
        <source>%1: %2 LEDs</source>
        <translation>%1: светодиодов: %2</translation>
    </message>
</context>
<context>
    <name>DataProcessing</name>
    <message>
        <source>No file name was given.</source>
        <translation>Имя файла не указано.</translation>
    </message>
    <message>
        <source>%1 is a folder.</source>
        <translation>%1 — это папка.</translation>
    </message>
    <message>
        <source>Cannot replace %1: %2</source>
        <translation>Не удалось заменить %1: %2</translation>
    </message>
    <message>
        <source>The %1 database driver is missing.</source>
        <translation>Отсутствует драйвер базы данных %1.</translation>
    </message>
    <message>
        <source>Cannot save %1: %2</source>
        <translation>Не удалось сохранить %1: %2</translation>
    </message>
    <message>
        <source>The project file %1 does not exist.</source>
        <translation>Файл проекта %1 не существует.</translation>
    </message>
    <message>
        <source>%1 is not a project file of this program, or is damaged: %2</source>
        <translation>%1 не является файлом проекта этой программы или повреждён: %2</translation>
    </message>
    <message>
        <source>%1 is not a project file of this program: %2</source>
        <translation>%1 не является файлом проекта этой программы: %2</translation>
    </message>
    <message>
        <source>%1 is damaged: %2</source>
        <translation>%1 повреждён: %2</translation>
    </message>
    <message>
        <source>No device of %1 matches the devices set up (by their number of LEDs); nothing was opened.</source>
        <translation>В %1 нет устройства, подходящего к настроенным (по числу светодиодов); ничего не открыто.</translation>
    </message>
    <message>
        <source>The devices were set up anew while %1 was read; open it again.</source>
        <translation>Пока читался %1, устройства были настроены заново; откройте его ещё раз.</translation>
    </message>
    <message>
        <source>%1 was not opened: %2</source>
        <translation>%1 не открыт: %2</translation>
    </message>
    <message>
        <source>The show's song was left out: %1</source>
        <translation>Песня шоу не загружена: %1</translation>
    </message>
    <message>
        <source>its path is not text</source>
        <translation>его путь — не текст</translation>
    </message>
    <message>
        <source>its path is empty, longer than %1 characters or holds a NUL</source>
        <translation>его путь пуст, длиннее %1 символов или содержит NUL</translation>
    </message>
    <message>
        <source>its offset %1 is not a whole number of ms in %2 ... %3</source>
        <translation>его смещение %1 — не целое число мс в пределах %2 ... %3</translation>
    </message>
    <message>
        <source>The song %1 was not found; the show opens without it.</source>
        <translation>Песня %1 не найдена; шоу откроется без неё.</translation>
    </message>
    <message>
        <source>%1 is not a regular file</source>
        <translation>%1 — не обычный файл</translation>
    </message>
</context>
<context>
    <name>Loading_View</name>
    <message>
        <source>Can not Find VK BRAWNMEM</source>
        <translation>VK BRAWNMEM не найден</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Wave</source>
        <translation>Волна</translation>
    </message>
    <message>
        <source>Pulse</source>
        <translation>Пульс</translation>
    </message>
    <message>
        <source>Tempo 1</source>
        <translation>Темп 1</translation>
    </message>
    <message>
        <source>Tempo 2</source>
        <translation>Темп 2</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>Движение</translation>
    </message>
    <message>
        <source>Heap Up</source>
        <translation>Накопление</translation>
    </message>
    <message>
        <source>Clockwise</source>
        <translation>По часовой</translation>
    </message>
    <message>
        <source>  Counter
Clockwise</source>
        <translation>Против
часовой</translation>
    </message>
    <message>
        <source>Rotate +</source>
        <translation>Поворот +</translation>
    </message>
    <message>
        <source>Rotate -</source>
        <translation>Поворот -</translation>
    </message>
    <message>
        <source>Gradual</source>
        <translation>Градиент</translation>
    </message>
    <message>
        <source>Add Object</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>Return</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Справка</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>Музыка</translation>
    </message>
    <message>
        <source>Templates</source>
        <translation>Шаблоны</translation>
    </message>
    <message>
        <source>Functions</source>
        <translation>Функции</translation>
    </message>
    <message>
        <source>Timeline</source>
        <translation>Шкала</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>Сохранить файл</translation>
    </message>
    <message>
        <source>Database Files (*.db)</source>
        <translation>Файлы базы данных (*.db)</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>Открыть файл</translation>
    </message>
    <message>
        <source>Database files(*.db)</source>
        <translation>Файлы базы данных(*.db)</translation>
    </message>
    <message>
        <source>Color Change</source>
        <translation>Смена цвета</translation>
    </message>
    <message>
        <source>Audio files</source>
        <translation>Аудиофайлы</translation>
    </message>
</context>
<context>
    <name>PaletteWidget</name>
    <message>
        <source>Custom Color</source>
        <translation>Пользовательские цвета</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Выбрать все</translation>
    </message>
</context>
<context>
    <name>devicechange_view</name>
    <message>
        <source>Controller cannot be found.</source>
        <translation>Контроллер не найден.</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
</context>
<context>
    <name>help_view</name>
    <message>
        <source>Drag &amp; Hold Mouse Key: Move the color block object.</source>
        <translation>Перетаскивание мышью: переместить цветовой блок.</translation>
    </message>
    <message>
        <source>Ctrl + Mouse Click: Multiple choose color block objects.</source>
        <translation>Ctrl + щелчок: выбрать несколько цветовых блоков.</translation>
    </message>
    <message>
        <source>Shift + Left and Right key: Move the timeline to color block object top &amp; bottom.</source>
        <translation>Shift + влево/вправо: перейти к началу или концу цветового блока.</translation>
    </message>
    <message>
        <source>Ctrl + C: Copy the selected color block objects</source>
        <translation>Ctrl + C: копировать выбранные цветовые блоки</translation>
    </message>
    <message>
        <source>Ctrl + V: Paste the color block objects behind the timeline.</source>
        <translation>Ctrl + V: вставить цветовые блоки после линии времени.</translation>
    </message>
    <message>
        <source>Ctrl + Z: Undo</source>
        <translation>Ctrl + Z: отменить</translation>
    </message>
    <message>
        <source>Delete: Remove the color block objects.</source>
        <translation>Delete: удалить цветовые блоки.</translation>
    </message>
    <message>
        <source>Space: Play the edited lighting effect.</source>
        <translation>Пробел: воспроизвести световой эффект.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Lumaweave %1 is free software: GNU General Public License, version 3 or later. No warranty.</source>
        <translation>Lumaweave %1 — свободная программа: GNU General Public License версии 3 или более поздней. Без гарантий.</translation>
    </message>
</context>
<context>
    <name>messagecloseapp</name>
    <message>
        <source>Do you want to save this project?</source>
        <translation>Сохранить этот проект?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Да</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>setting_view</name>
    <message>
        <source>Auto Update On</source>
        <translation>Автообновление</translation>
    </message>
    <message>
        <source>en</source>
        <translation>Английский</translation>
    </message>
    <message>
        <source>tc</source>
        <translation>Традиционный китайский</translation>
    </message>
    <message>
        <source>cn</source>
        <translation>Упрощённый китайский</translation>
    </message>
    <message>
        <source>jp</source>
        <translation>Японский</translation>
    </message>
    <message>
        <source>kr</source>
        <translation>Корейский</translation>
    </message>
    <message>
        <source>ru</source>
        <translation>Русский</translation>
    </message>
    <message>
        <source>fr</source>
        <translation>Французский</translation>
    </message>
    <message>
        <source>de</source>
        <translation>Немецкий</translation>
    </message>
    <message>
        <source>sp</source>
        <translation>Испанский</translation>
    </message>
    <message>
        <source>it</source>
        <translation>Итальянский</translation>
    </message>
    <message>
        <source>tl</source>
        <translation>Тайский</translation>
    </message>
    <message>
        <source>Send usage report</source>
        <translation>Отправлять отчёт</translation>
    </message>
    <message>
        <source>Audio offset (ms)</source>
        <translation>Сдвиг звука (мс)</translation>
    </message>
    <message>
        <source>Lighting server</source>
        <translation>Сервер подсветки</translation>
    </message>
    <message>
        <source>Other programs on this PC may list the devices and set their colours</source>
        <translation>Другие программы на этом ПК смогут видеть устройства и задавать их цвета</translation>
    </message>
</context>
<context>
    <name>warning_view</name>
    <message>
        <source>Rescan</source>
        <translation>Повторить поиск</translation>
    </message>
    <message>
        <source>Continue with the virtual rig</source>
        <translation>Продолжить с виртуальным стендом</translation>
    </message>
    <message>
        <source>Set up and paint a show on emulated controllers, without hardware.</source>
        <translation>Настройте и создайте шоу на эмулируемых контроллерах, без оборудования.</translation>
    </message>
</context>
</TS>