# Translations: source text -> [tc, cn, ja, ko, ru, fr, de, es, it, th]
P = {
"No device of %1 matches the devices set up (by their number of LEDs); nothing was opened.": [
 "%1 中沒有與已設定裝置相符的裝置（依 LED 數量）；未開啟任何內容。",
 "%1 中没有与已设置设备相符的设备（按 LED 数量）；未打开任何内容。",
 "%1 には設定済みのデバイスに合うデバイスがありません（LED 数で照合）。何も開かれませんでした。",
 "%1에 설정된 장치와 맞는 장치가 없습니다(LED 수 기준). 아무것도 열지 않았습니다.",
 "В %1 нет устройства, подходящего к настроенным (по числу светодиодов); ничего не открыто.",
 "Aucun appareil de %1 ne correspond aux appareils configurés (par leur nombre de LED) ; rien n'a été ouvert.",
 "Kein Gerät in %1 passt zu den eingerichteten Geräten (nach Anzahl der LEDs); nichts wurde geöffnet.",
 "Ningún dispositivo de %1 coincide con los dispositivos configurados (por su número de LED); no se abrió nada.",
 "Nessun dispositivo di %1 corrisponde ai dispositivi configurati (per numero di LED); non è stato aperto nulla.",
 "ไม่มีอุปกรณ์ใน %1 ที่ตรงกับอุปกรณ์ที่ตั้งค่าไว้ (ตามจำนวน LED) จึงไม่ได้เปิดสิ่งใด"],
"The devices were set up anew while %1 was read; open it again.": [
 "讀取 %1 時裝置已重新設定；請再次開啟。",
 "读取 %1 时设备已重新设置；请再次打开。",
 "%1 の読み込み中にデバイスが設定し直されました。もう一度開いてください。",
 "%1을(를) 읽는 동안 장치가 다시 설정되었습니다. 다시 여세요.",
 "Пока читался %1, устройства были настроены заново; откройте его ещё раз.",
 "Les appareils ont été reconfigurés pendant la lecture de %1 ; ouvrez-le à nouveau.",
 "Die Geräte wurden neu eingerichtet, während %1 gelesen wurde; öffnen Sie die Datei erneut.",
 "Los dispositivos se configuraron de nuevo mientras se leía %1; ábralo otra vez.",
 "I dispositivi sono stati riconfigurati durante la lettura di %1; aprilo di nuovo.",
 "มีการตั้งค่าอุปกรณ์ใหม่ระหว่างอ่าน %1 โปรดเปิดอีกครั้ง"],
"%1 was not opened: %2": ["未開啟 %1：%2", "未打开 %1：%2", "%1 は開かれませんでした：%2", "%1을(를) 열지 않았습니다: %2", "%1 не открыт: %2", "%1 n'a pas été ouvert : %2", "%1 wurde nicht geöffnet: %2", "No se abrió %1: %2", "%1 non è stato aperto: %2", "ไม่ได้เปิด %1: %2"],
"Use real hardware": ["使用實體硬體", "使用真实硬件", "実機を使う", "실제 하드웨어 사용", "Настоящее оборудование", "Matériel réel", "Echte Hardware", "Hardware real", "Hardware reale", "ใช้ฮาร์ดแวร์จริง"],
}
