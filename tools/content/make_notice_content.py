#!/usr/bin/env python3
"""Writes the notice screen's content:

- content/bundles/ui/UI/UINotice.template.json (the screen: a scrolling list of notices, each a date, a
  title and a text, an empty panel and a close button);
- content/backend/game_data/UI_NoticeText.txt (the game-wide notices, every language member the text of
  {"title", "content"}) and PatchNoteIdx.txt (the number of the newest patch note).

Run it after changing a notice or the layout; the output is checked in.
"""
import json
import pathlib

from ui_parts import centred, image, node, rect, text

ROOT = pathlib.Path(__file__).resolve().parents[2]
UI = ROOT / "content" / "bundles" / "ui" / "UI"
GAME_DATA = ROOT / "content" / "backend" / "game_data"

LANGUAGES = ["korean", "english", "japanese", "indonesia", "taiwan", "germany", "france", "spain", "thailand",
             "portugal", "china", "vietnam", "italy", "russia", "netherlands", "sweden", "poland", "norway", "turkey"]

# idx -> (date, {language: (title, content)}); a higher idx is a newer notice.
NOTICES = {
    1: ("2025-01-01", {
        "korean": ("파일럿, 환영합니다!", "1~3장이 열렸습니다. 스테이지를 클리어해 부품을 모으고 로비에서 로봇을 강화하세요."),
        "english": ("Welcome, pilot!", "Chapters 1 to 3 are open. Clear stages to collect parts, then build up your robot in the lobby."),
        "japanese": ("パイロット、ようこそ！", "チャプター1〜3が開放されました。ステージをクリアしてパーツを集め、ロビーでロボットを強化しましょう。"),
        "indonesia": ("Selamat datang, pilot!", "Bab 1 sampai 3 sudah terbuka. Selesaikan tahap untuk mengumpulkan komponen, lalu perkuat robotmu di lobi."),
        "taiwan": ("歡迎你，駕駛員！", "第1至3章已開放。通關關卡收集零件，然後在大廳強化你的機器人。"),
        "germany": ("Willkommen, Pilot!", "Die Kapitel 1 bis 3 sind offen. Schließe Stufen ab, sammle Teile und baue deinen Roboter in der Lobby aus."),
    }),
    2: ("2025-01-15", {
        "korean": ("우편함이 열렸습니다", "보상과 소식이 우편함으로 도착합니다. 첫 접속 선물도 확인해 보세요."),
        "english": ("The mailbox is open", "Rewards and news now arrive in your mailbox. Check it for your welcome gift."),
        "japanese": ("メールボックス開放", "報酬やお知らせがメールボックスに届きます。ウェルカムギフトも確認してください。"),
        "indonesia": ("Kotak surat dibuka", "Hadiah dan berita kini tiba di kotak suratmu. Periksa hadiah sambutanmu."),
        "taiwan": ("信箱已開放", "獎勵與消息會送到你的信箱。記得領取歡迎禮物。"),
        "germany": ("Das Postfach ist offen", "Belohnungen und Neuigkeiten kommen jetzt in dein Postfach. Hol dir dein Willkommensgeschenk."),
        "france": ("La boîte aux lettres est ouverte", "Récompenses et nouvelles arrivent désormais dans ta boîte. Récupère ton cadeau de bienvenue."),
        "spain": ("El buzón está abierto", "Las recompensas y noticias llegan ahora a tu buzón. Recoge tu regalo de bienvenida."),
        "thailand": ("เปิดกล่องจดหมายแล้ว", "รางวัลและข่าวสารจะส่งถึงกล่องจดหมายของคุณ อย่าลืมรับของขวัญต้อนรับ"),
        "portugal": ("A caixa de correio está aberta", "Recompensas e notícias agora chegam à sua caixa. Pegue seu presente de boas-vindas."),
        "china": ("邮箱已开放", "奖励和消息会发送到你的邮箱。记得领取欢迎礼物。"),
        "vietnam": ("Hộp thư đã mở", "Phần thưởng và tin tức giờ sẽ đến hộp thư của bạn. Hãy nhận quà chào mừng."),
        "italy": ("La casella di posta è aperta", "Premi e notizie ora arrivano nella tua casella. Ritira il regalo di benvenuto."),
        "russia": ("Почта открыта", "Награды и новости теперь приходят на почту. Заберите приветственный подарок."),
        "netherlands": ("De postbus is open", "Beloningen en nieuws komen nu in je postbus. Haal je welkomstcadeau op."),
        "sweden": ("Brevlådan är öppen", "Belöningar och nyheter kommer nu till din brevlåda. Hämta din välkomstgåva."),
        "poland": ("Skrzynka jest otwarta", "Nagrody i wiadomości trafiają teraz do skrzynki. Odbierz prezent powitalny."),
        "norway": ("Postkassen er åpen", "Belønninger og nyheter kommer nå i postkassen. Hent velkomstgaven din."),
        "turkey": ("Posta kutusu açıldı", "Ödüller ve haberler artık posta kutuna geliyor. Hoş geldin hediyeni al."),
    }),
    3: ("2025-02-01", {
        "korean": ("패치 노트 1.1", "업적 화면이 추가되었습니다. 달성한 업적의 보상을 받아 보세요. 알림 화면을 정리했습니다."),
        "english": ("Patch notes 1.1", "Achievements are here: collect the rewards of what you have reached. The notice screen was tidied up."),
        "japanese": ("パッチノート 1.1", "実績画面を追加しました。達成した実績の報酬を受け取りましょう。お知らせ画面を整理しました。"),
        "indonesia": ("Catatan pembaruan 1.1", "Pencapaian telah hadir: ambil hadiah dari yang sudah kamu capai. Layar pengumuman dirapikan."),
        "taiwan": ("更新說明 1.1", "新增成就畫面：領取已達成成就的獎勵。公告畫面已整理。"),
        "germany": ("Patchnotes 1.1", "Erfolge sind da: Hol dir die Belohnungen für Erreichtes. Die Mitteilungen wurden aufgeräumt."),
        "france": ("Notes de mise à jour 1.1", "Les succès arrivent : récupère les récompenses de tes exploits. L'écran des annonces a été revu."),
        "spain": ("Notas del parche 1.1", "Llegan los logros: recoge las recompensas de lo que has conseguido. La pantalla de avisos se ha ordenado."),
        "thailand": ("บันทึกแพตช์ 1.1", "เพิ่มหน้าความสำเร็จ รับรางวัลจากสิ่งที่คุณทำได้ หน้าประกาศได้รับการปรับปรุง"),
        "portugal": ("Notas da atualização 1.1", "Chegaram as conquistas: pegue as recompensas do que você alcançou. A tela de avisos foi organizada."),
        "china": ("更新说明 1.1", "新增成就界面：领取已达成成就的奖励。公告界面已整理。"),
        "vietnam": ("Ghi chú bản vá 1.1", "Thành tựu đã có: nhận phần thưởng cho những gì bạn đạt được. Màn hình thông báo đã được sắp xếp lại."),
        "italy": ("Note della patch 1.1", "Arrivano gli obiettivi: ritira i premi di ciò che hai raggiunto. La schermata degli avvisi è stata riordinata."),
        "russia": ("Список изменений 1.1", "Добавлены достижения: получайте награды за выполненное. Экран объявлений приведён в порядок."),
        "netherlands": ("Patchnotes 1.1", "Prestaties zijn er: haal de beloningen op van wat je hebt bereikt. Het mededelingenscherm is opgeruimd."),
        "sweden": ("Uppdateringsnoteringar 1.1", "Prestationer är här: hämta belöningarna för det du klarat. Meddelandeskärmen har städats."),
        "poland": ("Informacje o aktualizacji 1.1", "Dodano osiągnięcia: odbieraj nagrody za to, co zdobyłeś. Ekran ogłoszeń uporządkowano."),
        "norway": ("Oppdateringsnotater 1.1", "Prestasjoner er her: hent belønningene for det du har klart. Kunngjøringsskjermen er ryddet."),
        "turkey": ("Yama notları 1.1", "Başarımlar geldi: ulaştıklarının ödüllerini al. Duyuru ekranı düzenlendi."),
    }),
}
# The newest notice that is a patch note.
PATCH_NOTE_IDX = 3

# The first notice's other languages, as it first shipped.
NOTICES[1][1].update({
    "france": ("Bienvenue, pilote !", "Les chapitres 1 à 3 sont ouverts. Terminez des niveaux pour récupérer des pièces, puis améliorez votre robot dans le hall."),
    "spain": ("¡Bienvenido, piloto!", "Los capítulos 1 a 3 están abiertos. Supera fases para reunir piezas y mejora tu robot en el vestíbulo."),
    "thailand": ("ยินดีต้อนรับ นักบิน!", "เปิดบทที่ 1 ถึง 3 แล้ว ผ่านด่านเพื่อเก็บชิ้นส่วน แล้วอัปเกรดหุ่นยนต์ของคุณที่ล็อบบี้"),
    "portugal": ("Bem-vindo, piloto!", "Os capítulos 1 a 3 estão abertos. Conclua fases para reunir peças e melhore seu robô no saguão."),
    "china": ("欢迎你，驾驶员！", "第1至3章已开放。通关关卡收集零件，然后在大厅强化你的机器人。"),
    "vietnam": ("Chào mừng phi công!", "Chương 1 đến 3 đã mở. Vượt màn để thu thập linh kiện, rồi nâng cấp robot của bạn ở sảnh."),
    "italy": ("Benvenuto, pilota!", "I capitoli da 1 a 3 sono aperti. Supera i livelli per raccogliere pezzi e potenzia il tuo robot nella lobby."),
    "russia": ("Добро пожаловать, пилот!", "Открыты главы 1–3. Проходите этапы, собирайте детали и улучшайте робота в лобби."),
    "netherlands": ("Welkom, piloot!", "Hoofdstuk 1 tot en met 3 zijn open. Voltooi levels om onderdelen te verzamelen en verbeter je robot in de lobby."),
    "sweden": ("Välkommen, pilot!", "Kapitel 1 till 3 är öppna. Klara nivåer för att samla delar och bygg sedan ut din robot i lobbyn."),
    "poland": ("Witaj, pilocie!", "Rozdziały od 1 do 3 są otwarte. Przechodź etapy, zbieraj części i ulepszaj robota w lobby."),
    "norway": ("Velkommen, pilot!", "Kapittel 1 til 3 er åpne. Klar nivåer for å samle deler, og bygg deretter ut roboten din i lobbyen."),
    "turkey": ("Hoş geldin, pilot!", "1-3. bölümler açıldı. Parça toplamak için aşamaları geç, ardından lobide robotunu geliştir."),
})


def notice_screen():
    grid = "Panel/Scroll/Grid"
    element = node("NoticeElement", [rect((0, 1), (1, 1), (0, 300), (0, 0), (0.5, 1)), image("Popup_Back"),
                                     {"type": "UINoticeElement", "dateText": grid + "/NoticeElement/Date",
                                      "titleText": grid + "/NoticeElement/Title",
                                      "contentText": grid + "/NoticeElement/Content"}], [
        node("Date", [rect((0, 1), (1, 1), (-40, 40), (0, -30)), text("", 24, 5)]),
        node("Title", [rect((0, 1), (1, 1), (-40, 60), (0, -80)), text("", 34, 3)]),
        node("Content", [rect((0, 0), (1, 1), (-40, -130), (0, -60)), text("", 26, 0)]),
    ], active=False)
    panel = node("Panel", [centred((1000, 1500)), image("Popup_Back", raycast=True)], [
        node("Title", [centred((800, 80), (0, 680)), text("Notice", 44)]),
        node("Scroll", [centred((920, 1240), (0, -20)), image("", "#FFFFFF00", raycast=True),
                        {"type": "ScrollView", "content": grid, "horizontal": False}], [
            node("Grid", [rect((0, 1), (1, 1), (0, 0), (0, 0), (0.5, 1)),
                          {"type": "VerticalLayoutGroup", "spacing": 20, "childForceExpandHeight": False},
                          {"type": "ContentSizeFitter", "verticalFit": 2}], [element]),
        ]),
        node("EmptyPanel", [centred((800, 200)), text("No notices", 32)], active=False),
        node("CloseButton", [centred((100, 100), (440, 680)), image("Button_Base", raycast=True),
                             {"type": "Qelt_Button"}], [node("Text", [rect(), text("X", 40)])]),
    ])
    fields = {"type": "UINotice", "uiNoticeElement": grid + "/NoticeElement", "grid": grid,
              "emptyPanel": "Panel/EmptyPanel", "closeButton": "Panel/CloseButton"}
    return node("UINotice", [rect(), fields], [node("Dim", [rect(), image("", "#000000B3", raycast=True)]), panel])


def notices():
    rows = []
    for idx, (date, texts) in sorted(NOTICES.items()):
        missing = [language for language in LANGUAGES if language not in texts]
        if missing:
            raise SystemExit("notice %d lacks %s" % (idx, ", ".join(missing)))
        row = {"idx": idx, "dateText": date}
        for language in LANGUAGES:
            title, content = texts[language]
            row[language] = json.dumps({"title": title, "content": content}, ensure_ascii=False, separators=(",", ":"))
        rows.append(row)
    return rows


def main():
    (UI / "UINotice.template.json").write_text(json.dumps(notice_screen(), indent=2, ensure_ascii=False) + "\n")
    (GAME_DATA / "UI_NoticeText.txt").write_text(json.dumps(notices(), indent=2, ensure_ascii=False) + "\n")
    (GAME_DATA / "PatchNoteIdx.txt").write_text("%d\n" % PATCH_NOTE_IDX)


if __name__ == "__main__":
    main()
