# Translations: source text -> [tc, cn, ja, ko, ru, fr, de, es, it, th]
P = {
"Select All": ["全選", "全选", "すべて選択", "모두 선택", "Выбрать все", "Tout sélectionner", "Alle auswählen", "Seleccionar todo", "Seleziona tutto", "เลือกทั้งหมด"],
"Custom Color": ["自訂顏色", "自定义颜色", "カスタムカラー", "사용자 지정 색상", "Пользовательские цвета", "Couleurs personnalisées", "Benutzerdefinierte Farben", "Colores personalizados", "Colori personalizzati", "สีที่กำหนดเอง"],
"Color Change": ["顏色變換", "颜色变换", "カラーチェンジ", "색상 변경", "Смена цвета", "Changement de couleur", "Farbwechsel", "Cambio de color", "Cambio colore", "เปลี่ยนสี"],
}
