<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="zh_CN">
<context>
    <name>AutoUpdate</name>
    <message>
        <source>Update Note:</source>
        <translation>更新说明：</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>A newer version of Lumaweave is available.</source>
        <translation>Lumaweave 有新版本可用。</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载</translation>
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
        <translation>无法搜索到控制器。</translation>
    </message>
    <message>
        <source>Controller number is repeated</source>
        <translation>控制器编号重复</translation>
    </message>
    <message>
        <source>A controller was found, but this user is not allowed to open it:
%1
To fix this, run %2, then unplug the controller, plug it in again and press "Rescan".</source>
        <translation>找到了控制器，但当前用户无权打开它：
%1
请运行 %2，然后拔下控制器再重新插上，并点击“重新扫描”。</translation>
    </message>
    <message>
        <source>%1
placed: %2</source>
        <translation>%1
已放置：%2</translation>
    </message>
    <message>
        <source>Please put on the Glacio DX water block and Glacio DX fans to the controller.</source>
        <translation>请将 Glacio DX 水冷头和 Glacio DX 风扇接到控制器。</translation>
    </message>
    <message>
        <source>Please put on Vaultcase 350P top LED strip light and bottom  LED 
strip light to the controller.</source>
        <translation>请将 Vaultcase 350P 上方 LED 灯条和下方 LED
灯条接到控制器。</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>重新扫描</translation>
    </message>
    <message>
        <source>Choose a controller on the left and click one of its ports: the port lights up red. Then drag a device picture onto the port; drag it off the port to empty it.</source>
        <translation>在左侧选择控制器并点击其中一个端口：该端口会亮红灯。然后将设备图片拖到端口上；把图片拖离即可清空端口。</translation>
    </message>
    <message>
        <source>Use real hardware</source>
        <translation>使用真实硬件</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>网络</translation>
    </message>
    <message>
        <source>%1: %2 LEDs</source>
        <translation>%1：%2 颗 LED</translation>
    </message>
</context>
<context>
    <name>DataProcessing</name>
    <message>
        <source>No file name was given.</source>
        <translation>未指定文件名。</translation>
    </message>
    <message>
        <source>%1 is a folder.</source>
        <translation>%1 是文件夹。</translation>
    </message>
    <message>
        <source>Cannot replace %1: %2</source>
        <translation>无法替换 %1：%2</translation>
    </message>
    <message>
        <source>The %1 database driver is missing.</source>
        <translation>缺少 %1 数据库驱动程序。</translation>
    </message>
    <message>
        <source>Cannot save %1: %2</source>
        <translation>无法保存 %1：%2</translation>
    </message>
    <message>
        <source>The project file %1 does not exist.</source>
        <translation>项目文件 %1 不存在。</translation>
    </message>
    <message>
        <source>%1 is not a project file of this program, or is damaged: %2</source>
        <translation>%1 不是本程序的项目文件，或已损坏：%2</translation>
    </message>
    <message>
        <source>%1 is not a project file of this program: %2</source>
        <translation>%1 不是本程序的项目文件：%2</translation>
    </message>
    <message>
        <source>%1 is damaged: %2</source>
        <translation>%1 已损坏：%2</translation>
    </message>
    <message>
        <source>No device of %1 matches the devices set up (by their number of LEDs); nothing was opened.</source>
        <translation>%1 中没有与已设置设备相符的设备（按 LED 数量）；未打开任何内容。</translation>
    </message>
    <message>
        <source>The devices were set up anew while %1 was read; open it again.</source>
        <translation>读取 %1 时设备已重新设置；请再次打开。</translation>
    </message>
    <message>
        <source>%1 was not opened: %2</source>
        <translation>未打开 %1：%2</translation>
    </message>
    <message>
        <source>The show's song was left out: %1</source>
        <translation>已略过此节目的歌曲：%1</translation>
    </message>
    <message>
        <source>its path is not text</source>
        <translation>其路径不是文本</translation>
    </message>
    <message>
        <source>its path is empty, longer than %1 characters or holds a NUL</source>
        <translation>其路径为空、超过 %1 个字符或含有 NUL</translation>
    </message>
    <message>
        <source>its offset %1 is not a whole number of ms in %2 ... %3</source>
        <translation>其偏移 %1 不是 %2 ... %3 之间的整数毫秒</translation>
    </message>
    <message>
        <source>The song %1 was not found; the show opens without it.</source>
        <translation>找不到歌曲 %1；节目将不含歌曲打开。</translation>
    </message>
    <message>
        <source>%1 is not a regular file</source>
        <translation>%1 不是普通文件</translation>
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
        <translation>确定</translation>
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
        <translation>脉冲</translation>
    </message>
    <message>
        <source>Tempo 1</source>
        <translation>节奏 1</translation>
    </message>
    <message>
        <source>Tempo 2</source>
        <translation>节奏 2</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>动态</translation>
    </message>
    <message>
        <source>Heap Up</source>
        <translation>堆叠</translation>
    </message>
    <message>
        <source>Clockwise</source>
        <translation>顺时针</translation>
    </message>
    <message>
        <source>  Counter
Clockwise</source>
        <translation>逆时针</translation>
    </message>
    <message>
        <source>Rotate +</source>
        <translation>旋转 +</translation>
    </message>
    <message>
        <source>Rotate -</source>
        <translation>旋转 -</translation>
    </message>
    <message>
        <source>Gradual</source>
        <translation>渐变</translation>
    </message>
    <message>
        <source>Add Object</source>
        <translation>添加对象</translation>
    </message>
    <message>
        <source>Return</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>音乐</translation>
    </message>
    <message>
        <source>Templates</source>
        <translation>模板</translation>
    </message>
    <message>
        <source>Functions</source>
        <translation>功能</translation>
    </message>
    <message>
        <source>Timeline</source>
        <translation>时间线</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>保存文件</translation>
    </message>
    <message>
        <source>Database Files (*.db)</source>
        <translation>数据库文件 (*.db)</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <source>Database files(*.db)</source>
        <translation>数据库文件(*.db)</translation>
    </message>
    <message>
        <source>Color Change</source>
        <translation>颜色变换</translation>
    </message>
    <message>
        <source>Audio files</source>
        <translation>音频文件</translation>
    </message>
</context>
<context>
    <name>PaletteWidget</name>
    <message>
        <source>Custom Color</source>
        <translation>自定义颜色</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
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
        <translation>保存</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>help_view</name>
    <message>
        <source>Drag &amp; Hold Mouse Key: Move the color block object.</source>
        <translation>按住鼠标拖动：移动色块。</translation>
    </message>
    <message>
        <source>Ctrl + Mouse Click: Multiple choose color block objects.</source>
        <translation>Ctrl + 鼠标点击：多选色块。</translation>
    </message>
    <message>
        <source>Shift + Left and Right key: Move the timeline to color block object top &amp; bottom.</source>
        <translation>Shift + 左右键：将时间线移到色块的开头和结尾。</translation>
    </message>
    <message>
        <source>Ctrl + C: Copy the selected color block objects</source>
        <translation>Ctrl + C：复制选中的色块</translation>
    </message>
    <message>
        <source>Ctrl + V: Paste the color block objects behind the timeline.</source>
        <translation>Ctrl + V：在时间线后粘贴色块。</translation>
    </message>
    <message>
        <source>Ctrl + Z: Undo</source>
        <translation>Ctrl + Z：撤销</translation>
    </message>
    <message>
        <source>Delete: Remove the color block objects.</source>
        <translation>Delete：删除色块。</translation>
    </message>
    <message>
        <source>Space: Play the edited lighting effect.</source>
        <translation>空格键：播放编辑好的灯光效果。</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Lumaweave %1 is free software: GNU General Public License, version 3 or later. No warranty.</source>
        <translation>Lumaweave %1 是自由软件：GNU 通用公共许可证第 3 版或更高版本。不提供任何担保。</translation>
    </message>
</context>
<context>
    <name>messagecloseapp</name>
    <message>
        <source>Do you want to save this project?</source>
        <translation>要保存此项目吗？</translation>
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
        <translation>自动更新开启</translation>
    </message>
    <message>
        <source>en</source>
        <translation>英文</translation>
    </message>
    <message>
        <source>tc</source>
        <translation>繁体中文</translation>
    </message>
    <message>
        <source>cn</source>
        <translation>简体中文</translation>
    </message>
    <message>
        <source>jp</source>
        <translation>日文</translation>
    </message>
    <message>
        <source>kr</source>
        <translation>韩文</translation>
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
        <translation>意大利文</translation>
    </message>
    <message>
        <source>tl</source>
        <translation>泰文</translation>
    </message>
    <message>
        <source>Send usage report</source>
        <translation>发送使用报告</translation>
    </message>
    <message>
        <source>Audio offset (ms)</source>
        <translation>音频偏移 (ms)</translation>
    </message>
    <message>
        <source>Lighting server</source>
        <translation>灯光服务器</translation>
    </message>
    <message>
        <source>Other programs on this PC may list the devices and set their colours</source>
        <translation>本机的其他程序可列出设备并设置其颜色</translation>
    </message>
</context>
<context>
    <name>warning_view</name>
    <message>
        <source>Rescan</source>
        <translation>重新扫描</translation>
    </message>
    <message>
        <source>Continue with the virtual rig</source>
        <translation>使用虚拟设备继续</translation>
    </message>
    <message>
        <source>Set up and paint a show on emulated controllers, without hardware.</source>
        <translation>无需硬件，在模拟控制器上设置并编排灯光秀。</translation>
    </message>
</context>
</TS>