<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="ja_JP">
<context>
    <name>AutoUpdate</name>
    <message>
        <source>Update Note:</source>
        <translation>更新内容：</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>A newer version of Lumaweave is available.</source>
        <translation>Lumaweave の新しいバージョンがあります。</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>ダウンロード</translation>
    </message>
</context>
<context>
    <name>ControllerBox</name>
    <message>
        <source>Controller %1 (%2)</source>
        <translation>コントローラー %1（%2）</translation>
    </message>
</context>
<context>
    <name>Controller_view</name>
    <message>
        <source>Could not search controller.</source>
        <translation>コントローラーを検出できません。</translation>
    </message>
    <message>
        <source>Controller number is repeated</source>
        <translation>コントローラー番号が重複しています</translation>
    </message>
    <message>
        <source>A controller was found, but this user is not allowed to open it:
%1
To fix this, run %2, then unplug the controller, plug it in again and press "Rescan".</source>
        <translation>コントローラーが見つかりましたが、このユーザーには開く権限がありません：
%1
%2 を実行し、コントローラーを抜き差ししてから「再スキャン」を押してください。</translation>
    </message>
    <message>
        <source>%1
placed: %2</source>
        <translation>%1
配置済み：%2</translation>
    </message>
    <message>
        <source>Please put on the Glacio DX water block and Glacio DX fans to the controller.</source>
        <translation>Glacio DX ウォーターブロックと Glacio DX ファンをコントローラーに接続してください。</translation>
    </message>
    <message>
        <source>Please put on Vaultcase 350P top LED strip light and bottom  LED 
strip light to the controller.</source>
        <translation>Vaultcase 350P の上部 LED ストリップと下部 LED
ストリップをコントローラーに接続してください。</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>完了</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>再スキャン</translation>
    </message>
    <message>
        <source>Choose a controller on the left and click one of its ports: the port lights up red. Then drag a device picture onto the port; drag it off the port to empty it.</source>
        <translation>左でコントローラーを選び、ポートをクリックすると、そのポートが赤く光ります。デバイスの画像をポートへドラッグし、ポートから外へドラッグすると空になります。</translation>
    </message>
    <message>
        <source>Use real hardware</source>
        <translation>実機を使う</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>ネットワーク</translation>
    </message>
    <message>
        <source>%1: %2 LEDs</source>
        <translation>%1：LED %2 個</translation>
    </message>
</context>
<context>
    <name>DataProcessing</name>
    <message>
        <source>No file name was given.</source>
        <translation>ファイル名が指定されていません。</translation>
    </message>
    <message>
        <source>%1 is a folder.</source>
        <translation>%1 はフォルダーです。</translation>
    </message>
    <message>
        <source>Cannot replace %1: %2</source>
        <translation>%1 を置き換えられません：%2</translation>
    </message>
    <message>
        <source>The %1 database driver is missing.</source>
        <translation>%1 データベースドライバーがありません。</translation>
    </message>
    <message>
        <source>Cannot save %1: %2</source>
        <translation>%1 を保存できません：%2</translation>
    </message>
    <message>
        <source>The project file %1 does not exist.</source>
        <translation>プロジェクトファイル %1 は存在しません。</translation>
    </message>
    <message>
        <source>%1 is not a project file of this program, or is damaged: %2</source>
        <translation>%1 はこのプログラムのプロジェクトファイルではないか、破損しています：%2</translation>
    </message>
    <message>
        <source>%1 is not a project file of this program: %2</source>
        <translation>%1 はこのプログラムのプロジェクトファイルではありません：%2</translation>
    </message>
    <message>
        <source>%1 is damaged: %2</source>
        <translation>%1 は破損しています：%2</translation>
    </message>
    <message>
        <source>No device of %1 matches the devices set up (by their number of LEDs); nothing was opened.</source>
        <translation>%1 には設定済みのデバイスに合うデバイスがありません（LED 数で照合）。何も開かれませんでした。</translation>
    </message>
    <message>
        <source>The devices were set up anew while %1 was read; open it again.</source>
        <translation>%1 の読み込み中にデバイスが設定し直されました。もう一度開いてください。</translation>
    </message>
    <message>
        <source>%1 was not opened: %2</source>
        <translation>%1 は開かれませんでした：%2</translation>
    </message>
    <message>
        <source>The show's song was left out: %1</source>
        <translation>ショーの曲は読み込まれませんでした：%1</translation>
    </message>
    <message>
        <source>its path is not text</source>
        <translation>パスが文字列ではありません</translation>
    </message>
    <message>
        <source>its path is empty, longer than %1 characters or holds a NUL</source>
        <translation>パスが空、%1 文字を超える、または NUL を含みます</translation>
    </message>
    <message>
        <source>its offset %1 is not a whole number of ms in %2 ... %3</source>
        <translation>オフセット %1 は %2 ... %3 の整数ミリ秒ではありません</translation>
    </message>
    <message>
        <source>The song %1 was not found; the show opens without it.</source>
        <translation>曲 %1 が見つかりません。ショーは曲なしで開きます。</translation>
    </message>
    <message>
        <source>%1 is not a regular file</source>
        <translation>%1 は通常のファイルではありません</translation>
    </message>
</context>
<context>
    <name>Loading_View</name>
    <message>
        <source>Can not Find VK BRAWNMEM</source>
        <translation>VK BRAWNMEM が見つかりません</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Wave</source>
        <translation>ウェーブ</translation>
    </message>
    <message>
        <source>Pulse</source>
        <translation>パルス</translation>
    </message>
    <message>
        <source>Tempo 1</source>
        <translation>テンポ 1</translation>
    </message>
    <message>
        <source>Tempo 2</source>
        <translation>テンポ 2</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>モーション</translation>
    </message>
    <message>
        <source>Heap Up</source>
        <translation>積み上げ</translation>
    </message>
    <message>
        <source>Clockwise</source>
        <translation>時計回り</translation>
    </message>
    <message>
        <source>  Counter
Clockwise</source>
        <translation>反時計回り</translation>
    </message>
    <message>
        <source>Rotate +</source>
        <translation>回転 +</translation>
    </message>
    <message>
        <source>Rotate -</source>
        <translation>回転 -</translation>
    </message>
    <message>
        <source>Gradual</source>
        <translation>グラデーション</translation>
    </message>
    <message>
        <source>Add Object</source>
        <translation>オブジェクト追加</translation>
    </message>
    <message>
        <source>Return</source>
        <translation>戻る</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>開く</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>ヘルプ</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>音楽</translation>
    </message>
    <message>
        <source>Templates</source>
        <translation>テンプレート</translation>
    </message>
    <message>
        <source>Functions</source>
        <translation>機能</translation>
    </message>
    <message>
        <source>Timeline</source>
        <translation>タイムライン</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>ファイルを保存</translation>
    </message>
    <message>
        <source>Database Files (*.db)</source>
        <translation>データベースファイル (*.db)</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>ファイルを開く</translation>
    </message>
    <message>
        <source>Database files(*.db)</source>
        <translation>データベースファイル(*.db)</translation>
    </message>
    <message>
        <source>Color Change</source>
        <translation>カラーチェンジ</translation>
    </message>
    <message>
        <source>Audio files</source>
        <translation>オーディオファイル</translation>
    </message>
</context>
<context>
    <name>PaletteWidget</name>
    <message>
        <source>Custom Color</source>
        <translation>カスタムカラー</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>すべて選択</translation>
    </message>
</context>
<context>
    <name>devicechange_view</name>
    <message>
        <source>Controller cannot be found.</source>
        <translation>コントローラーが見つかりません。</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
</context>
<context>
    <name>help_view</name>
    <message>
        <source>Drag &amp; Hold Mouse Key: Move the color block object.</source>
        <translation>マウスボタンを押したままドラッグ：カラーブロックを移動。</translation>
    </message>
    <message>
        <source>Ctrl + Mouse Click: Multiple choose color block objects.</source>
        <translation>Ctrl + クリック：カラーブロックを複数選択。</translation>
    </message>
    <message>
        <source>Shift + Left and Right key: Move the timeline to color block object top &amp; bottom.</source>
        <translation>Shift + 左右キー：タイムラインをカラーブロックの先頭と末尾へ移動。</translation>
    </message>
    <message>
        <source>Ctrl + C: Copy the selected color block objects</source>
        <translation>Ctrl + C：選択したカラーブロックをコピー</translation>
    </message>
    <message>
        <source>Ctrl + V: Paste the color block objects behind the timeline.</source>
        <translation>Ctrl + V：タイムラインの後ろにカラーブロックを貼り付け。</translation>
    </message>
    <message>
        <source>Ctrl + Z: Undo</source>
        <translation>Ctrl + Z：元に戻す</translation>
    </message>
    <message>
        <source>Delete: Remove the color block objects.</source>
        <translation>Delete：カラーブロックを削除。</translation>
    </message>
    <message>
        <source>Space: Play the edited lighting effect.</source>
        <translation>スペース：編集したライティング効果を再生。</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Lumaweave %1 is free software: GNU General Public License, version 3 or later. No warranty.</source>
        <translation>Lumaweave %1 はフリーソフトウェアです：GNU 一般公衆利用許諾書 第 3 版以降。無保証です。</translation>
    </message>
</context>
<context>
    <name>messagecloseapp</name>
    <message>
        <source>Do you want to save this project?</source>
        <translation>このプロジェクトを保存しますか？</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>はい</translation>
    </message>
    <message>
        <source>No</source>
        <translation>いいえ</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>setting_view</name>
    <message>
        <source>Auto Update On</source>
        <translation>自動更新オン</translation>
    </message>
    <message>
        <source>en</source>
        <translation>英語</translation>
    </message>
    <message>
        <source>tc</source>
        <translation>繁体字中国語</translation>
    </message>
    <message>
        <source>cn</source>
        <translation>簡体字中国語</translation>
    </message>
    <message>
        <source>jp</source>
        <translation>日本語</translation>
    </message>
    <message>
        <source>kr</source>
        <translation>韓国語</translation>
    </message>
    <message>
        <source>ru</source>
        <translation>ロシア語</translation>
    </message>
    <message>
        <source>fr</source>
        <translation>フランス語</translation>
    </message>
    <message>
        <source>de</source>
        <translation>ドイツ語</translation>
    </message>
    <message>
        <source>sp</source>
        <translation>スペイン語</translation>
    </message>
    <message>
        <source>it</source>
        <translation>イタリア語</translation>
    </message>
    <message>
        <source>tl</source>
        <translation>タイ語</translation>
    </message>
    <message>
        <source>Send usage report</source>
        <translation>使用状況を送信</translation>
    </message>
    <message>
        <source>Audio offset (ms)</source>
        <translation>音声オフセット (ms)</translation>
    </message>
    <message>
        <source>Lighting server</source>
        <translation>ライティングサーバー</translation>
    </message>
    <message>
        <source>Other programs on this PC may list the devices and set their colours</source>
        <translation>この PC の他のプログラムがデバイスを一覧し、色を設定できます</translation>
    </message>
</context>
<context>
    <name>warning_view</name>
    <message>
        <source>Rescan</source>
        <translation>再スキャン</translation>
    </message>
    <message>
        <source>Continue with the virtual rig</source>
        <translation>仮想リグで続ける</translation>
    </message>
    <message>
        <source>Set up and paint a show on emulated controllers, without hardware.</source>
        <translation>ハードウェアなしで、エミュレートしたコントローラーで設定とショーの作成ができます。</translation>
    </message>
</context>
</TS>