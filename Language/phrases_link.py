# Translations: source text -> [tc, cn, ja, ko, ru, fr, de, es, it, th]
P = {
"Send usage report": ["傳送使用報告", "发送使用报告", "使用状況を送信", "사용 보고서 보내기", "Отправлять отчёт", "Envoyer les statistiques", "Nutzungsbericht senden", "Enviar informe de uso", "Invia report di utilizzo", "ส่งรายงานการใช้งาน"],
"Update Note:": ["更新說明：", "更新说明：", "更新内容：", "업데이트 안내:", "Об обновлении:", "Notes de mise à jour :", "Update-Hinweise:", "Notas de la actualización:", "Note di aggiornamento:", "รายละเอียดการอัปเดต:"],
"A newer version of Lumaweave is available.": ["Lumaweave 有新版本可用。", "Lumaweave 有新版本可用。", "Lumaweave の新しいバージョンがあります。", "Lumaweave의 새 버전이 있습니다.", "Доступна новая версия Lumaweave.", "Une nouvelle version de Lumaweave est disponible.", "Eine neuere Version von Lumaweave ist verfügbar.", "Hay una versión más reciente de Lumaweave.", "È disponibile una versione più recente di Lumaweave.", "มี Lumaweave เวอร์ชันใหม่กว่าให้ใช้งาน"],
"Download": ["下載", "下载", "ダウンロード", "다운로드", "Скачать", "Télécharger", "Herunterladen", "Descargar", "Scarica", "ดาวน์โหลด"],
}
