# Translations: source text -> [tc, cn, ja, ko, ru, fr, de, es, it, th]
P = {
"%1 is not a regular file": [
 "%1 不是一般檔案", "%1 不是普通文件", "%1 は通常のファイルではありません", "%1은(는) 일반 파일이 아닙니다",
 "%1 — не обычный файл", "%1 n'est pas un fichier ordinaire", "%1 ist keine gewöhnliche Datei",
 "%1 no es un archivo normal", "%1 non è un file normale", "%1 ไม่ใช่ไฟล์ปกติ"],
"The show's song was left out: %1": [
 "已略過此節目的歌曲：%1", "已略过此节目的歌曲：%1", "ショーの曲は読み込まれませんでした：%1", "쇼의 노래를 제외했습니다: %1",
 "Песня шоу не загружена: %1", "La chanson du spectacle a été laissée de côté : %1", "Das Lied der Show wurde ausgelassen: %1",
 "Se omitió la canción del espectáculo: %1", "La canzone dello spettacolo è stata esclusa: %1", "ไม่ได้โหลดเพลงของโชว์: %1"],
"The song %1 was not found; the show opens without it.": [
 "找不到歌曲 %1；節目將不含歌曲開啟。", "找不到歌曲 %1；节目将不含歌曲打开。", "曲 %1 が見つかりません。ショーは曲なしで開きます。",
 "노래 %1을(를) 찾을 수 없습니다. 쇼는 노래 없이 열립니다.", "Песня %1 не найдена; шоу откроется без неё.",
 "La chanson %1 est introuvable ; le spectacle s'ouvre sans elle.", "Das Lied %1 wurde nicht gefunden; die Show öffnet sich ohne es.",
 "No se encontró la canción %1; el espectáculo se abre sin ella.", "La canzone %1 non è stata trovata; lo spettacolo si apre senza.",
 "ไม่พบเพลง %1 โชว์จะเปิดโดยไม่มีเพลง"],
"its offset %1 is not a whole number of ms in %2 ... %3": [
 "其偏移 %1 不是 %2 ... %3 之間的整數毫秒", "其偏移 %1 不是 %2 ... %3 之间的整数毫秒", "オフセット %1 は %2 ... %3 の整数ミリ秒ではありません",
 "오프셋 %1이(가) %2 ... %3 범위의 정수 ms가 아닙니다", "его смещение %1 — не целое число мс в пределах %2 ... %3",
 "son décalage %1 n'est pas un nombre entier de ms entre %2 et %3", "sein Versatz %1 ist keine ganze Zahl von ms in %2 ... %3",
 "su desfase %1 no es un número entero de ms en %2 ... %3", "il suo scostamento %1 non è un numero intero di ms in %2 ... %3",
 "ค่าชดเชย %1 ไม่ใช่จำนวนเต็มมิลลิวินาทีในช่วง %2 ... %3"],
"its path is empty, longer than %1 characters or holds a NUL": [
 "其路徑為空、超過 %1 個字元或含有 NUL", "其路径为空、超过 %1 个字符或含有 NUL", "パスが空、%1 文字を超える、または NUL を含みます",
 "경로가 비어 있거나 %1자보다 길거나 NUL을 포함합니다", "его путь пуст, длиннее %1 символов или содержит NUL",
 "son chemin est vide, dépasse %1 caractères ou contient un NUL", "sein Pfad ist leer, länger als %1 Zeichen oder enthält ein NUL",
 "su ruta está vacía, supera los %1 caracteres o contiene un NUL", "il suo percorso è vuoto, supera %1 caratteri o contiene un NUL",
 "พาธว่าง ยาวเกิน %1 อักขระ หรือมี NUL"],
"its path is not text": [
 "其路徑不是文字", "其路径不是文本", "パスが文字列ではありません", "경로가 텍스트가 아닙니다", "его путь — не текст",
 "son chemin n'est pas du texte", "sein Pfad ist kein Text", "su ruta no es texto", "il suo percorso non è testo", "พาธไม่ใช่ข้อความ"],
}
