<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="th_TH">
<context>
    <name>AutoUpdate</name>
    <message>
        <source>Update Note:</source>
        <translation>รายละเอียดการอัปเดต:</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>ปิด</translation>
    </message>
    <message>
        <source>A newer version of Lumaweave is available.</source>
        <translation>มี Lumaweave เวอร์ชันใหม่กว่าให้ใช้งาน</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>ดาวน์โหลด</translation>
    </message>
</context>
<context>
    <name>ControllerBox</name>
    <message>
        <source>Controller %1 (%2)</source>
        <translation>คอนโทรลเลอร์ %1 (%2)</translation>
    </message>
</context>
<context>
    <name>Controller_view</name>
    <message>
        <source>Could not search controller.</source>
        <translation>ค้นหาคอนโทรลเลอร์ไม่ได้</translation>
    </message>
    <message>
        <source>Controller number is repeated</source>
        <translation>หมายเลขคอนโทรลเลอร์ซ้ำ</translation>
    </message>
    <message>
        <source>A controller was found, but this user is not allowed to open it:
%1
To fix this, run %2, then unplug the controller, plug it in again and press "Rescan".</source>
        <translation>พบคอนโทรลเลอร์ แต่ผู้ใช้นี้ไม่มีสิทธิ์เปิด:
%1
ให้เรียกใช้ %2 แล้วถอดคอนโทรลเลอร์ เสียบใหม่ และกด "สแกนใหม่"</translation>
    </message>
    <message>
        <source>%1
placed: %2</source>
        <translation>%1
วางแล้ว: %2</translation>
    </message>
    <message>
        <source>Please put on the Glacio DX water block and Glacio DX fans to the controller.</source>
        <translation>โปรดต่อวอเตอร์บล็อก Glacio DX และพัดลม Glacio DX เข้ากับคอนโทรลเลอร์</translation>
    </message>
    <message>
        <source>Please put on Vaultcase 350P top LED strip light and bottom  LED 
strip light to the controller.</source>
        <translation>โปรดต่อแถบไฟ LED ด้านบนและแถบไฟ LED ด้านล่าง
ของ Vaultcase 350P เข้ากับคอนโทรลเลอร์</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>เสร็จสิ้น</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>สแกนใหม่</translation>
    </message>
    <message>
        <source>Choose a controller on the left and click one of its ports: the port lights up red. Then drag a device picture onto the port; drag it off the port to empty it.</source>
        <translation>เลือกคอนโทรลเลอร์ทางซ้ายแล้วคลิกพอร์ตหนึ่ง พอร์ตจะสว่างเป็นสีแดง จากนั้นลากรูปอุปกรณ์ไปวางบนพอร์ต ลากออกจากพอร์ตเพื่อล้างพอร์ต</translation>
    </message>
    <message>
        <source>Use real hardware</source>
        <translation>ใช้ฮาร์ดแวร์จริง</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>เครือข่าย</translation>
    </message>
    <message>
        <source>%1: %2 LEDs</source>
        <translation>%1: LED %2 ดวง</translation>
    </message>
</context>
<context>
    <name>DataProcessing</name>
    <message>
        <source>No file name was given.</source>
        <translation>ไม่ได้ระบุชื่อไฟล์</translation>
    </message>
    <message>
        <source>%1 is a folder.</source>
        <translation>%1 เป็นโฟลเดอร์</translation>
    </message>
    <message>
        <source>Cannot replace %1: %2</source>
        <translation>แทนที่ %1 ไม่ได้: %2</translation>
    </message>
    <message>
        <source>The %1 database driver is missing.</source>
        <translation>ไม่พบไดรเวอร์ฐานข้อมูล %1</translation>
    </message>
    <message>
        <source>Cannot save %1: %2</source>
        <translation>บันทึก %1 ไม่ได้: %2</translation>
    </message>
    <message>
        <source>The project file %1 does not exist.</source>
        <translation>ไม่มีไฟล์โปรเจกต์ %1</translation>
    </message>
    <message>
        <source>%1 is not a project file of this program, or is damaged: %2</source>
        <translation>%1 ไม่ใช่ไฟล์โปรเจกต์ของโปรแกรมนี้ หรือเสียหาย: %2</translation>
    </message>
    <message>
        <source>%1 is not a project file of this program: %2</source>
        <translation>%1 ไม่ใช่ไฟล์โปรเจกต์ของโปรแกรมนี้: %2</translation>
    </message>
    <message>
        <source>%1 is damaged: %2</source>
        <translation>%1 เสียหาย: %2</translation>
    </message>
    <message>
        <source>No device of %1 matches the devices set up (by their number of LEDs); nothing was opened.</source>
        <translation>ไม่มีอุปกรณ์ใน %1 ที่ตรงกับอุปกรณ์ที่ตั้งค่าไว้ (ตามจำนวน LED) จึงไม่ได้เปิดสิ่งใด</translation>
    </message>
    <message>
        <source>The devices were set up anew while %1 was read; open it again.</source>
        <translation>มีการตั้งค่าอุปกรณ์ใหม่ระหว่างอ่าน %1 โปรดเปิดอีกครั้ง</translation>
    </message>
    <message>
        <source>%1 was not opened: %2</source>
        <translation>ไม่ได้เปิด %1: %2</translation>
    </message>
    <message>
        <source>The show's song was left out: %1</source>
        <translation>ไม่ได้โหลดเพลงของโชว์: %1</translation>
    </message>
    <message>
        <source>its path is not text</source>
        <translation>พาธไม่ใช่ข้อความ</translation>
    </message>
    <message>
        <source>its path is empty, longer than %1 characters or holds a NUL</source>
        <translation>พาธว่าง ยาวเกิน %1 อักขระ หรือมี NUL</translation>
    </message>
    <message>
        <source>its offset %1 is not a whole number of ms in %2 ... %3</source>
        <translation>ค่าชดเชย %1 ไม่ใช่จำนวนเต็มมิลลิวินาทีในช่วง %2 ... %3</translation>
    </message>
    <message>
        <source>The song %1 was not found; the show opens without it.</source>
        <translation>ไม่พบเพลง %1 โชว์จะเปิดโดยไม่มีเพลง</translation>
    </message>
    <message>
        <source>%1 is not a regular file</source>
        <translation>%1 ไม่ใช่ไฟล์ปกติ</translation>
    </message>
</context>
<context>
    <name>Loading_View</name>
    <message>
        <source>Can not Find VK BRAWNMEM</source>
        <translation>ไม่พบ VK BRAWNMEM</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ตกลง</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>ยกเลิก</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Wave</source>
        <translation>คลื่น</translation>
    </message>
    <message>
        <source>Pulse</source>
        <translation>พัลส์</translation>
    </message>
    <message>
        <source>Tempo 1</source>
        <translation>จังหวะ 1</translation>
    </message>
    <message>
        <source>Tempo 2</source>
        <translation>จังหวะ 2</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>การเคลื่อนไหว</translation>
    </message>
    <message>
        <source>Heap Up</source>
        <translation>ซ้อนขึ้น</translation>
    </message>
    <message>
        <source>Clockwise</source>
        <translation>ตามเข็มนาฬิกา</translation>
    </message>
    <message>
        <source>  Counter
Clockwise</source>
        <translation>ทวน
เข็มนาฬิกา</translation>
    </message>
    <message>
        <source>Rotate +</source>
        <translation>หมุน +</translation>
    </message>
    <message>
        <source>Rotate -</source>
        <translation>หมุน -</translation>
    </message>
    <message>
        <source>Gradual</source>
        <translation>ไล่ระดับ</translation>
    </message>
    <message>
        <source>Add Object</source>
        <translation>เพิ่มวัตถุ</translation>
    </message>
    <message>
        <source>Return</source>
        <translation>กลับ</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>เปิด</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>บันทึก</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>วิธีใช้</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>เพลง</translation>
    </message>
    <message>
        <source>Templates</source>
        <translation>แม่แบบ</translation>
    </message>
    <message>
        <source>Functions</source>
        <translation>ฟังก์ชัน</translation>
    </message>
    <message>
        <source>Timeline</source>
        <translation>ไทม์ไลน์</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>บันทึกไฟล์</translation>
    </message>
    <message>
        <source>Database Files (*.db)</source>
        <translation>ไฟล์ฐานข้อมูล (*.db)</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>เปิดไฟล์</translation>
    </message>
    <message>
        <source>Database files(*.db)</source>
        <translation>ไฟล์ฐานข้อมูล(*.db)</translation>
    </message>
    <message>
        <source>Color Change</source>
        <translation>เปลี่ยนสี</translation>
    </message>
    <message>
        <source>Audio files</source>
        <translation>ไฟล์เสียง</translation>
    </message>
</context>
<context>
    <name>PaletteWidget</name>
    <message>
        <source>Custom Color</source>
        <translation>สีที่กำหนดเอง</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>เลือกทั้งหมด</translation>
    </message>
</context>
<context>
    <name>devicechange_view</name>
    <message>
        <source>Controller cannot be found.</source>
        <translation>ไม่พบคอนโทรลเลอร์</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>บันทึก</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>ปิด</translation>
    </message>
</context>
<context>
    <name>help_view</name>
    <message>
        <source>Drag &amp; Hold Mouse Key: Move the color block object.</source>
        <translation>กดเมาส์ค้างแล้วลาก: ย้ายบล็อกสี</translation>
    </message>
    <message>
        <source>Ctrl + Mouse Click: Multiple choose color block objects.</source>
        <translation>Ctrl + คลิกเมาส์: เลือกบล็อกสีหลายบล็อก</translation>
    </message>
    <message>
        <source>Shift + Left and Right key: Move the timeline to color block object top &amp; bottom.</source>
        <translation>Shift + ซ้าย/ขวา: เลื่อนไทม์ไลน์ไปยังต้นและท้ายบล็อกสี</translation>
    </message>
    <message>
        <source>Ctrl + C: Copy the selected color block objects</source>
        <translation>Ctrl + C: คัดลอกบล็อกสีที่เลือก</translation>
    </message>
    <message>
        <source>Ctrl + V: Paste the color block objects behind the timeline.</source>
        <translation>Ctrl + V: วางบล็อกสีหลังไทม์ไลน์</translation>
    </message>
    <message>
        <source>Ctrl + Z: Undo</source>
        <translation>Ctrl + Z: เลิกทำ</translation>
    </message>
    <message>
        <source>Delete: Remove the color block objects.</source>
        <translation>Delete: ลบบล็อกสี</translation>
    </message>
    <message>
        <source>Space: Play the edited lighting effect.</source>
        <translation>Space: เล่นเอฟเฟกต์แสงที่แก้ไข</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>ปิด</translation>
    </message>
    <message>
        <source>Lumaweave %1 is free software: GNU General Public License, version 3 or later. No warranty.</source>
        <translation>Lumaweave %1 เป็นซอฟต์แวร์เสรี: GNU General Public License รุ่น 3 หรือใหม่กว่า ไม่มีการรับประกัน</translation>
    </message>
</context>
<context>
    <name>messagecloseapp</name>
    <message>
        <source>Do you want to save this project?</source>
        <translation>ต้องการบันทึกโปรเจกต์นี้หรือไม่</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>ใช่</translation>
    </message>
    <message>
        <source>No</source>
        <translation>ไม่</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>ยกเลิก</translation>
    </message>
</context>
<context>
    <name>setting_view</name>
    <message>
        <source>Auto Update On</source>
        <translation>อัปเดตอัตโนมัติ</translation>
    </message>
    <message>
        <source>en</source>
        <translation>อังกฤษ</translation>
    </message>
    <message>
        <source>tc</source>
        <translation>จีนตัวเต็ม</translation>
    </message>
    <message>
        <source>cn</source>
        <translation>จีนตัวย่อ</translation>
    </message>
    <message>
        <source>jp</source>
        <translation>ญี่ปุ่น</translation>
    </message>
    <message>
        <source>kr</source>
        <translation>เกาหลี</translation>
    </message>
    <message>
        <source>ru</source>
        <translation>รัสเซีย</translation>
    </message>
    <message>
        <source>fr</source>
        <translation>ฝรั่งเศส</translation>
    </message>
    <message>
        <source>de</source>
        <translation>เยอรมัน</translation>
    </message>
    <message>
        <source>sp</source>
        <translation>สเปน</translation>
    </message>
    <message>
        <source>it</source>
        <translation>อิตาลี</translation>
    </message>
    <message>
        <source>tl</source>
        <translation>ไทย</translation>
    </message>
    <message>
        <source>Send usage report</source>
        <translation>ส่งรายงานการใช้งาน</translation>
    </message>
    <message>
        <source>Audio offset (ms)</source>
        <translation>ชดเชยเสียง (ms)</translation>
    </message>
    <message>
        <source>Lighting server</source>
        <translation>เซิร์ฟเวอร์ไฟ</translation>
    </message>
    <message>
        <source>Other programs on this PC may list the devices and set their colours</source>
        <translation>โปรแกรมอื่นบนพีซีนี้แสดงรายการอุปกรณ์และตั้งสีได้</translation>
    </message>
</context>
<context>
    <name>warning_view</name>
    <message>
        <source>Rescan</source>
        <translation>สแกนใหม่</translation>
    </message>
    <message>
        <source>Continue with the virtual rig</source>
        <translation>ดำเนินการต่อด้วยชุดอุปกรณ์เสมือน</translation>
    </message>
    <message>
        <source>Set up and paint a show on emulated controllers, without hardware.</source>
        <translation>ตั้งค่าและสร้างโชว์บนคอนโทรลเลอร์จำลองโดยไม่ต้องมีฮาร์ดแวร์</translation>
    </message>
</context>
</TS>