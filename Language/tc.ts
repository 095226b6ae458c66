<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="zh_TW">
<context>
    <name>AutoUpdate</name>
    <message>
        <source>Update Note:</source>
        <translation>更新說明：</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>A newer version of Lumaweave is available.</source>
        <translation>Lumaweave 有新版本可用。</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下載</translation>
    </message>
</context>
<context>
    <name>ControllerBox</name>
    <message>
        <source>Controller %1 (%2)</source>
        <translation>控制器 %1（%2）</translation>
    </message>
</context>
<context>
    <name>Controller_view</name>
    <message>
        <source>Could not search controller.</source>
        <translation>無法搜尋到控制器。</translation>
    </message>
    <message>
        <source>Controller number is repeated</source>
        <translation>控制器編號重複</translation>
    </message>
    <message>
        <source>A controller was found, but this user is not allowed to open it:
%1
To fix this, run %2, then unplug the controller, plug it in again and press "Rescan".</source>
        <translation>找到控制器，但目前使用者無權開啟它：
%1
請執行 %2，然後拔下控制器再重新插上，並按「重新掃描」。</translation>
    </message>
    <message>
        <source>%1
placed: %2</source>
        <translation>%1
已放置：%2</translation>
    </message>
    <message>
        <source>Please put on the Glacio DX water block and Glacio DX fans to the controller.</source>
        <translation>請將 Glacio DX 水冷頭與 Glacio DX 風扇接到控制器。</translation>
    </message>
    <message>
        <source>Please put on Vaultcase 350P top LED strip light and bottom  LED 
strip light to the controller.</source>
        <translation>請將 Vaultcase 350P 上方 LED 燈條與下方 LED
燈條接到控制器。</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>重新掃描</translation>
    </message>
    <message>
        <source>Choose a controller on the left and click one of its ports: the port lights up red. Then drag a device picture onto the port; drag it off the port to empty it.</source>
        <translation>在左側選擇控制器並點擊其中一個連接埠：該連接埠會亮紅燈。接著將裝置圖片拖到連接埠上；把圖片拖離即可清空連接埠。</translation>
    </message>
    <message>
        <source>Use real hardware</source>
        <translation>使用實體硬體</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>網路</translation>
    </message>
    <message>
        <source>%1: %2 LEDs</source>
        <translation>%1：%2 顆 LED</translation>
    </message>
</context>
<context>
    <name>DataProcessing</name>
    <message>
        <source>No file name was given.</source>
        <translation>未指定檔案名稱。</translation>
    </message>
    <message>
        <source>%1 is a folder.</source>
        <translation>%1 是資料夾。</translation>
    </message>
    <message>
        <source>Cannot replace %1: %2</source>
        <translation>無法取代 %1：%2</translation>
    </message>
    <message>
        <source>The %1 database driver is missing.</source>
        <translation>缺少 %1 資料庫驅動程式。</translation>
    </message>
    <message>
        <source>Cannot save %1: %2</source>
        <translation>無法儲存 %1：%2</translation>
    </message>
    <message>
        <source>The project file %1 does not exist.</source>
        <translation>專案檔 %1 不存在。</translation>
    </message>
    <message>
        <source>%1 is not a project file of this program, or is damaged: %2</source>
        <translation>%1 不是本程式的專案檔，或已損壞：%2</translation>
    </message>
    <message>
        <source>%1 is not a project file of this program: %2</source>
        <translation>%1 不是本程式的專案檔：%2</translation>
    </message>
    <message>
        <source>%1 is damaged: %2</source>
        <translation>%1 已損壞：%2</translation>
    </message>
    <message>
        <source>No device of %1 matches the devices set up (by their number of LEDs); nothing was opened.</source>
        <translation>%1 中沒有與已設定裝置相符的裝置（依 LED 數量）；未開啟任何內容。</translation>
    </message>
    <message>
        <source>The devices were set up anew while %1 was read; open it again.</source>
        <translation>讀取 %1 時裝置已重新設定；請再次開啟。</translation>
    </message>
    <message>
        <source>%1 was not opened: %2</source>
        <translation>未開啟 %1：%2</translation>
    </message>
    <message>
        <source>The show's song was left out: %1</source>
        <translation>已略過此節目的歌曲：%1</translation>
    </message>
    <message>
        <source>its path is not text</source>
        <translation>其路徑不是文字</translation>
    </message>
    <message>
        <source>its path is empty, longer than %1 characters or holds a NUL</source>
        <translation>其路徑為空、超過 %1 個字元或含有 NUL</translation>
    </message>
    <message>
        <source>its offset %1 is not a whole number of ms in %2 ... %3</source>
        <translation>其偏移 %1 不是 %2 ... %3 之間的整數毫秒</translation>
    </message>
    <message>
        <source>The song %1 was not found; the show opens without it.</source>
        <translation>找不到歌曲 %1；節目將不含歌曲開啟。</translation>
    </message>
    <message>
        <source>%1 is not a regular file</source>
        <translation>%1 不是一般檔案</translation>
    </message>
</context>
<context>
    <name>Loading_View</name>
    <message>
        <source>Can not Find VK BRAWNMEM</source>
        <translation>找不到 VK BRAWNMEM</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Wave</source>
        <translation>波浪</translation>
    </message>
    <message>
        <source>Pulse</source>
        <translation>脈衝</translation>
    </message>
    <message>
        <source>Tempo 1</source>
        <translation>節奏 1</translation>
    </message>
    <message>
        <source>Tempo 2</source>
        <translation>節奏 2</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>動態</translation>
    </message>
    <message>
        <source>Heap Up</source>
        <translation>堆疊</translation>
    </message>
    <message>
        <source>Clockwise</source>
        <translation>順時針</translation>
    </message>
    <message>
        <source>  Counter
Clockwise</source>
        <translation>逆時針</translation>
    </message>
    <message>
        <source>Rotate +</source>
        <translation>旋轉 +</translation>
    </message>
    <message>
        <source>Rotate -</source>
        <translation>旋轉 -</translation>
    </message>
    <message>
        <source>Gradual</source>
        <translation>漸變</translation>
    </message>
    <message>
        <source>Add Object</source>
        <translation>新增物件</translation>
    </message>
    <message>
        <source>Return</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>開啟</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>說明</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>音樂</translation>
    </message>
    <message>
        <source>Templates</source>
        <translation>範本</translation>
    </message>
    <message>
        <source>Functions</source>
        <translation>功能</translation>
    </message>
    <message>
        <source>Timeline</source>
        <translation>時間線</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>儲存檔案</translation>
    </message>
    <message>
        <source>Database Files (*.db)</source>
        <translation>資料庫檔案 (*.db)</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>開啟檔案</translation>
    </message>
    <message>
        <source>Database files(*.db)</source>
        <translation>資料庫檔案(*.db)</translation>
    </message>
    <message>
        <source>Color Change</source>
        <translation>顏色變換</translation>
    </message>
    <message>
        <source>Audio files</source>
        <translation>音訊檔案</translation>
    </message>
</context>
<context>
    <name>PaletteWidget</name>
    <message>
        <source>Custom Color</source>
        <translation>自訂顏色</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全選</translation>
    </message>
</context>
<context>
    <name>devicechange_view</name>
    <message>
        <source>Controller cannot be found.</source>
        <translation>找不到控制器。</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
</context>
<context>
    <name>help_view</name>
    <message>
        <source>Drag &amp; Hold Mouse Key: Move the color block object.</source>
        <translation>按住滑鼠拖曳：移動色塊。</translation>
    </message>
    <message>
        <source>Ctrl + Mouse Click: Multiple choose color block objects.</source>
        <translation>Ctrl + 滑鼠點擊：多選色塊。</translation>
    </message>
    <message>
        <source>Shift + Left and Right key: Move the timeline to color block object top &amp; bottom.</source>
        <translation>Shift + 左右鍵：將時間線移至色塊的開頭與結尾。</translation>
    </message>
    <message>
        <source>Ctrl + C: Copy the selected color block objects</source>
        <translation>Ctrl + C：複製選取的色塊</translation>
    </message>
    <message>
        <source>Ctrl + V: Paste the color block objects behind the timeline.</source>
        <translation>Ctrl + V：在時間線後貼上色塊。</translation>
    </message>
    <message>
        <source>Ctrl + Z: Undo</source>
        <translation>Ctrl + Z：復原</translation>
    </message>
    <message>
        <source>Delete: Remove the color block objects.</source>
        <translation>Delete：刪除色塊。</translation>
    </message>
    <message>
        <source>Space: Play the edited lighting effect.</source>
        <translation>空白鍵：播放編輯好的燈光效果。</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>Lumaweave %1 is free software: GNU General Public License, version 3 or later. No warranty.</source>
        <translation>Lumaweave %1 為自由軟體：GNU 通用公共授權條款第 3 版或更新版本。不提供任何擔保。</translation>
    </message>
</context>
<context>
    <name>messagecloseapp</name>
    <message>
        <source>Do you want to save this project?</source>
        <translation>要儲存此專案嗎？</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>setting_view</name>
    <message>
        <source>Auto Update On</source>
        <translation>自動更新開啟</translation>
    </message>
    <message>
        <source>en</source>
        <translation>英文</translation>
    </message>
    <message>
        <source>tc</source>
        <translation>繁體中文</translation>
    </message>
    <message>
        <source>cn</source>
        <translation>簡體中文</translation>
    </message>
    <message>
        <source>jp</source>
        <translation>日文</translation>
    </message>
    <message>
        <source>kr</source>
        <translation>韓文</translation>
    </message>
    <message>
        <source>ru</source>
        <translation>俄文</translation>
    </message>
    <message>
        <source>fr</source>
        <translation>法文</translation>
    </message>
    <message>
        <source>de</source>
        <translation>德文</translation>
    </message>
    <message>
        <source>sp</source>
        <translation>西班牙文</translation>
    </message>
    <message>
        <source>it</source>
        <translation>義大利文</translation>
    </message>
    <message>
        <source>tl</source>
        <translation>泰文</translation>
    </message>
    <message>
        <source>Send usage report</source>
        <translation>傳送使用報告</translation>
    </message>
    <message>
        <source>Audio offset (ms)</source>
        <translation>音訊偏移 (ms)</translation>
    </message>
    <message>
        <source>Lighting server</source>
        <translation>燈光伺服器</translation>
    </message>
    <message>
        <source>Other programs on this PC may list the devices and set their colours</source>
        <translation>本機的其他程式可列出裝置並設定其顏色</translation>
    </message>
</context>
<context>
    <name>warning_view</name>
    <message>
        <source>Rescan</source>
        <translation>重新掃描</translation>
    </message>
    <message>
        <source>Continue with the virtual rig</source>
        <translation>使用虛擬裝置繼續</translation>
    </message>
    <message>
        <source>Set up and paint a show on emulated controllers, without hardware.</source>
        <translation>不需硬體，在模擬控制器上設定並編排燈光秀。</translation>
    </message>
</context>
</TS>