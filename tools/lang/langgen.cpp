// Writes Lang/<XXX>.xml for the twelve interface languages, each holding every key of the key table in
// its order. East Asian files are written as UTF-16LE, the others as UTF-8, both with a byte-order mark,
// the way such files are usually saved.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "devshell/lang_keys.h"

namespace {

constexpr std::size_t KEY_COUNT = std::size(devshell::LANG_KEYS);

enum class FileEncoding { Utf8Bom, Utf16LeBom };

struct Language {
    std::string_view file;
    FileEncoding encoding;
    const char* texts[KEY_COUNT];
};

// Texts in the order of LANG_KEYS.
const Language LANGUAGES[] = {
    {"ENU",
     FileEncoding::Utf8Bom,
     {"Touch device ready",
      "Touch device not found",
      "Touch input cannot reach the active window",
      "Interfering light was found and masked",
      "Lighting conditions are normal",
      "Too much interfering light: move the device away from bright light",
      "Screen alignment failed. Please align the screen again",
      "Interfering light on the screen was masked",
      "Touch Host",
      "Next >",
      "< Back",
      "Cancel",
      "Touch the centre of each target in turn.",
      "No on-screen keyboard program is installed.",
      "The user guide was not found in the program folder.",
      "No virtual touch device: touches work as mouse input",
      "About Touch Host",
      "Touch Host, version 4.3",
      "Copyright (C) Touch Host developers",
      "OK",
      "Setup Wizard",
      "Switch on the light curtain of the device.",
      "Make sure that nothing touches the screen.",
      "Press Next to start the screen alignment.",
      "Align Screen",
      "On-screen Keyboard",
      "Presentation Assistant On",
      "Presentation Assistant Off",
      "Start with System",
      "Do Not Start with System",
      "Help",
      "About",
      "Exit",
      "190"}},
    {"CHS",
     FileEncoding::Utf16LeBom,
     {"触摸设备已就绪",
      "未找到触摸设备",
      "触摸输入无法作用于当前窗口",
      "已发现并屏蔽干扰光",
      "光线环境正常",
      "干扰光过强：请让设备远离强光",
      "屏幕定位失败，请重新定位屏幕",
      "屏幕上的干扰光已被屏蔽",
      "触摸主机",
      "下一步 >",
      "< 上一步",
      "取消",
      "请依次点击每个目标的中心。",
      "未安装屏幕键盘程序。",
      "在程序文件夹中找不到用户指南。",
      "未找到虚拟触摸设备：触摸将作为鼠标输入",
      "关于触摸主机",
      "触摸主机，版本 4.3",
      "版权所有 (C) 触摸主机开发者",
      "确定",
      "安装向导",
      "请打开设备的光幕。",
      "请确保没有物体接触屏幕。",
      "按“下一步”开始屏幕定位。",
      "屏幕定位",
      "屏幕键盘",
      "打开演示助手",
      "关闭演示助手",
      "开机启动",
      "取消开机启动",
      "帮助",
      "关于",
      "退出",
      "150"}},
    {"CHT",
     FileEncoding::Utf16LeBom,
     {"觸控裝置已就緒",
      "找不到觸控裝置",
      "觸控輸入無法作用於目前視窗",
      "已發現並遮蔽干擾光",
      "光線環境正常",
      "干擾光過強：請讓裝置遠離強光",
      "螢幕定位失敗，請重新定位螢幕",
      "螢幕上的干擾光已被遮蔽",
      "觸控主機",
      "下一步 >",
      "< 上一步",
      "取消",
      "請依次點按每個目標的中心。",
      "未安裝螢幕鍵盤程式。",
      "在程式資料夾中找不到使用者指南。",
      "找不到虛擬觸控裝置：觸控將作為滑鼠輸入",
      "關於觸控主機",
      "觸控主機，版本 4.3",
      "版權所有 (C) 觸控主機開發者",
      "確定",
      "安裝精靈",
      "請開啟裝置的光幕。",
      "請確認沒有物體接觸螢幕。",
      "按「下一步」開始螢幕定位。",
      "螢幕定位",
      "螢幕小鍵盤",
      "開啟簡報助手",
      "關閉簡報助手",
      "開機啟動",
      "取消開機啟動",
      "說明",
      "關於",
      "結束",
      "150"}},
    {"TUK",
     FileEncoding::Utf8Bom,
     {"Dokunmatik aygıt hazır",
      "Dokunmatik aygıt bulunamadı",
      "Dokunmatik giriş etkin pencereye ulaşamıyor",
      "Parazit ışık bulundu ve maskelendi",
      "Işık koşulları normal",
      "Çok fazla parazit ışık: aygıtı parlak ışıktan uzaklaştırın",
      "Ekran hizalama başarısız. Lütfen ekranı yeniden hizalayın",
      "Ekrandaki parazit ışık maskelendi",
      "Touch Host",
      "İleri >",
      "< Geri",
      "İptal",
      "Sırayla her hedefin merkezine dokunun.",
      "Ekran klavyesi programı yüklü değil.",
      "Kullanım kılavuzu program klasöründe bulunamadı.",
      "Sanal dokunmatik aygıt yok: dokunuşlar fare girişi olarak çalışır",
      "Touch Host hakkında",
      "Touch Host, sürüm 4.3",
      "Telif hakkı (C) Touch Host geliştiricileri",
      "Tamam",
      "Kurulum Sihirbazı",
      "Aygıtın ışık perdesini açın.",
      "Ekrana hiçbir şeyin dokunmadığından emin olun.",
      "Ekran hizalamayı başlatmak için İleri'ye basın.",
      "Ekranı Hizala",
      "Ekran Klavyesi",
      "Sunum Yardımcısı Açık",
      "Sunum Yardımcısı Kapalı",
      "Sistemle Başlat",
      "Sistemle Başlatma",
      "Yardım",
      "Hakkında",
      "Çıkış",
      "210"}},
    {"GEM",
     FileEncoding::Utf8Bom,
     {"Touch-Gerät bereit",
      "Kein Touch-Gerät gefunden",
      "Die Touch-Eingabe erreicht das aktive Fenster nicht",
      "Störlicht wurde erkannt und ausgeblendet",
      "Die Lichtverhältnisse sind normal",
      "Zu viel Störlicht: Gerät von hellem Licht fernhalten",
      "Bildschirmausrichtung fehlgeschlagen. Bitte den Bildschirm neu ausrichten",
      "Störlicht auf dem Bildschirm wurde ausgeblendet",
      "Touch Host",
      "Weiter >",
      "< Zurück",
      "Abbrechen",
      "Berühren Sie nacheinander die Mitte jedes Ziels.",
      "Es ist kein Bildschirmtastatur-Programm installiert.",
      "Die Bedienungsanleitung wurde im Programmordner nicht gefunden.",
      "Kein virtuelles Touch-Gerät: Berührungen wirken als Mauseingabe",
      "Über Touch Host",
      "Touch Host, Version 4.3",
      "Copyright (C) Touch-Host-Entwickler",
      "OK",
      "Einrichtungsassistent",
      "Schalten Sie den Lichtvorhang des Geräts ein.",
      "Achten Sie darauf, dass nichts den Bildschirm berührt.",
      "Drücken Sie Weiter, um die Ausrichtung zu starten.",
      "Bildschirm ausrichten",
      "Bildschirmtastatur",
      "Präsentationshilfe ein",
      "Präsentationshilfe aus",
      "Mit dem System starten",
      "Nicht mit dem System starten",
      "Hilfe",
      "Über",
      "Beenden",
      "230"}},
    {"FRA",
     FileEncoding::Utf8Bom,
     {"Périphérique tactile prêt",
      "Périphérique tactile introuvable",
      "La saisie tactile n'atteint pas la fenêtre active",
      "Lumière parasite détectée et masquée",
      "Conditions d'éclairage normales",
      "Trop de lumière parasite : éloignez l'appareil de la lumière vive",
      "Échec de l'alignement de l'écran. Veuillez réaligner l'écran",
      "La lumière parasite sur l'écran a été masquée",
      "Touch Host",
      "Suivant >",
      "< Précédent",
      "Annuler",
      "Touchez tour à tour le centre de chaque cible.",
      "Aucun programme de clavier virtuel n'est installé.",
      "Le guide d'utilisation est introuvable dans le dossier du programme.",
      "Aucun périphérique tactile virtuel : les touchers agissent comme la souris",
      "À propos de Touch Host",
      "Touch Host, version 4.3",
      "Copyright (C) les développeurs de Touch Host",
      "OK",
      "Assistant de configuration",
      "Allumez le rideau lumineux de l'appareil.",
      "Assurez-vous que rien ne touche l'écran.",
      "Appuyez sur Suivant pour lancer l'alignement.",
      "Aligner l'écran",
      "Clavier visuel",
      "Activer l'assistant de présentation",
      "Désactiver l'assistant de présentation",
      "Lancer au démarrage",
      "Ne pas lancer au démarrage",
      "Aide",
      "À propos",
      "Quitter",
      "250"}},
    {"ITL",
     FileEncoding::Utf8Bom,
     {"Dispositivo touch pronto",
      "Dispositivo touch non trovato",
      "L'input touch non raggiunge la finestra attiva",
      "Luce di disturbo rilevata e mascherata",
      "Condizioni di luce normali",
      "Troppa luce di disturbo: allontanare il dispositivo dalla luce intensa",
      "Allineamento dello schermo non riuscito. Allineare di nuovo lo schermo",
      "La luce di disturbo sullo schermo è stata mascherata",
      "Touch Host",
      "Avanti >",
      "< Indietro",
      "Annulla",
      "Toccare a turno il centro di ogni bersaglio.",
      "Nessun programma di tastiera su schermo è installato.",
      "La guida utente non è stata trovata nella cartella del programma.",
      "Nessun dispositivo touch virtuale: i tocchi funzionano come il mouse",
      "Informazioni su Touch Host",
      "Touch Host, versione 4.3",
      "Copyright (C) sviluppatori di Touch Host",
      "OK",
      "Configurazione guidata",
      "Accendere la barriera luminosa del dispositivo.",
      "Assicurarsi che nulla tocchi lo schermo.",
      "Premere Avanti per avviare l'allineamento.",
      "Allinea schermo",
      "Tastiera su schermo",
      "Assistente presentazioni attivo",
      "Assistente presentazioni disattivo",
      "Avvia con il sistema",
      "Non avviare con il sistema",
      "Guida",
      "Informazioni",
      "Esci",
      "240"}},
    {"SPN",
     FileEncoding::Utf8Bom,
     {"Dispositivo táctil listo",
      "No se encontró el dispositivo táctil",
      "La entrada táctil no llega a la ventana activa",
      "Se detectó y enmascaró luz de interferencia",
      "Las condiciones de luz son normales",
      "Demasiada luz de interferencia: aleje el dispositivo de la luz intensa",
      "Falló la alineación de la pantalla. Vuelva a alinear la pantalla",
      "Se enmascaró la luz de interferencia en la pantalla",
      "Touch Host",
      "Siguiente >",
      "< Atrás",
      "Cancelar",
      "Toque por turnos el centro de cada objetivo.",
      "No hay ningún programa de teclado en pantalla instalado.",
      "No se encontró la guía del usuario en la carpeta del programa.",
      "No hay dispositivo táctil virtual: los toques funcionan como el ratón",
      "Acerca de Touch Host",
      "Touch Host, versión 4.3",
      "Copyright (C) desarrolladores de Touch Host",
      "Aceptar",
      "Asistente de configuración",
      "Encienda la cortina de luz del dispositivo.",
      "Asegúrese de que nada toque la pantalla.",
      "Pulse Siguiente para iniciar la alineación.",
      "Alinear pantalla",
      "Teclado en pantalla",
      "Activar asistente de presentación",
      "Desactivar asistente de presentación",
      "Iniciar con el sistema",
      "No iniciar con el sistema",
      "Ayuda",
      "Acerca de",
      "Salir",
      "250"}},
    {"JPN",
     FileEncoding::Utf16LeBom,
     {"タッチデバイスの準備ができました",
      "タッチデバイスが見つかりません",
      "タッチ入力がアクティブなウィンドウに届きません",
      "干渉光を検出してマスクしました",
      "光の環境は正常です",
      "干渉光が強すぎます：デバイスを強い光から離してください",
      "画面の位置合わせに失敗しました。もう一度位置合わせしてください",
      "画面上の干渉光をマスクしました",
      "タッチホスト",
      "次へ >",
      "< 戻る",
      "キャンセル",
      "各ターゲットの中心を順番にタッチしてください。",
      "スクリーンキーボードのプログラムがインストールされていません。",
      "プログラムフォルダーにユーザーガイドが見つかりません。",
      "仮想タッチデバイスがありません：タッチはマウス入力として動作します",
      "タッチホストについて",
      "タッチホスト バージョン 4.3",
      "Copyright (C) タッチホスト開発者",
      "OK",
      "セットアップ ウィザード",
      "デバイスのライトカーテンをオンにしてください。",
      "画面に何も触れていないことを確認してください。",
      "「次へ」を押すと画面の位置合わせを開始します。",
      "画面の位置合わせ",
      "スクリーンキーボード",
      "プレゼンテーション アシスタント オン",
      "プレゼンテーション アシスタント オフ",
      "システムと同時に起動",
      "システムと同時に起動しない",
      "ヘルプ",
      "バージョン情報",
      "終了",
      "230"}},
    {"KRN",
     FileEncoding::Utf16LeBom,
     {"터치 장치 준비 완료",
      "터치 장치를 찾을 수 없습니다",
      "터치 입력이 활성 창에 전달되지 않습니다",
      "간섭광을 발견하여 차단했습니다",
      "조명 환경이 정상입니다",
      "간섭광이 너무 강합니다. 장치를 밝은 빛에서 멀리하십시오",
      "화면 정렬에 실패했습니다. 화면을 다시 정렬하십시오",
      "화면의 간섭광을 차단했습니다",
      "터치 호스트",
      "다음 >",
      "< 뒤로",
      "취소",
      "각 표적의 중심을 차례로 터치하십시오.",
      "화상 키보드 프로그램이 설치되어 있지 않습니다.",
      "프로그램 폴더에서 사용 설명서를 찾을 수 없습니다.",
      "가상 터치 장치가 없습니다: 터치가 마우스 입력으로 동작합니다",
      "터치 호스트 정보",
      "터치 호스트 버전 4.3",
      "Copyright (C) 터치 호스트 개발자",
      "확인",
      "설치 마법사",
      "장치의 광막을 켜십시오.",
      "화면에 아무것도 닿지 않았는지 확인하십시오.",
      "화면 정렬을 시작하려면 다음을 누르십시오.",
      "화면 정렬",
      "화상 키보드",
      "프레젠테이션 도우미 켜기",
      "프레젠테이션 도우미 끄기",
      "시스템 시작 시 실행",
      "시스템 시작 시 실행 안 함",
      "도움말",
      "정보",
      "종료",
      "190"}},
    {"RUS",
     FileEncoding::Utf8Bom,
     {"Сенсорное устройство готово",
      "Сенсорное устройство не найдено",
      "Сенсорный ввод не доходит до активного окна",
      "Обнаружен и замаскирован мешающий свет",
      "Освещение в норме",
      "Слишком много мешающего света: уберите устройство от яркого света",
      "Не удалось выровнять экран. Выровняйте экран ещё раз",
      "Мешающий свет на экране замаскирован",
      "Touch Host",
      "Далее >",
      "< Назад",
      "Отмена",
      "Поочерёдно коснитесь центра каждой мишени.",
      "Программа экранной клавиатуры не установлена.",
      "Руководство пользователя не найдено в папке программы.",
      "Нет виртуального сенсорного устройства: касания работают как мышь",
      "О программе Touch Host",
      "Touch Host, версия 4.3",
      "© Разработчики Touch Host",
      "ОК",
      "Мастер настройки",
      "Включите световую завесу устройства.",
      "Убедитесь, что ничто не касается экрана.",
      "Нажмите «Далее», чтобы начать выравнивание экрана.",
      "Выровнять экран",
      "Экранная клавиатура",
      "Включить помощника презентаций",
      "Выключить помощника презентаций",
      "Запускать вместе с системой",
      "Не запускать вместе с системой",
      "Справка",
      "О программе",
      "Выход",
      "260"}},
    {"ARA",
     FileEncoding::Utf8Bom,
     {"جهاز اللمس جاهز",
      "لم يتم العثور على جهاز اللمس",
      "لا يصل إدخال اللمس إلى النافذة النشطة",
      "تم اكتشاف ضوء متداخل وحجبه",
      "ظروف الإضاءة طبيعية",
      "ضوء متداخل كثير جدًا: أبعد الجهاز عن الضوء الساطع",
      "فشلت محاذاة الشاشة. يرجى محاذاة الشاشة مرة أخرى",
      "تم حجب الضوء المتداخل على الشاشة",
      "Touch Host",
      "التالي >",
      "< السابق",
      "إلغاء",
      "المس مركز كل هدف بالترتيب.",
      "لم يتم تثبيت برنامج لوحة المفاتيح على الشاشة.",
      "لم يتم العثور على دليل المستخدم في مجلد البرنامج.",
      "لا يوجد جهاز لمس افتراضي: تعمل اللمسات كإدخال بالفأرة",
      "حول Touch Host",
      "Touch Host، الإصدار 4.3",
      "حقوق النشر (C) مطورو Touch Host",
      "موافق",
      "معالج الإعداد",
      "شغّل الستارة الضوئية للجهاز.",
      "تأكد من عدم ملامسة أي شيء للشاشة.",
      "اضغط التالي لبدء محاذاة الشاشة.",
      "محاذاة الشاشة",
      "لوحة المفاتيح على الشاشة",
      "تشغيل مساعد العروض",
      "إيقاف مساعد العروض",
      "التشغيل مع النظام",
      "عدم التشغيل مع النظام",
      "تعليمات",
      "حول",
      "خروج",
      "200"}},
};

std::string escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

std::string document(const Language& language, const char* declared) {
    std::string xml = std::string("<?xml version=\"1.0\" encoding=\"") + declared + "\"?>\r\n<Lang>\r\n";
    std::string_view open_section, open_group;
    for (std::size_t i = 0; i < KEY_COUNT; ++i) {
        const devshell::LangKey& key = devshell::LANG_KEYS[i];
        if (key.section != open_section || key.group != open_group) {
            if (!open_group.empty()) xml += "    </" + std::string(open_group) + ">\r\n";
            if (key.section != open_section) {
                if (!open_section.empty()) xml += "  </" + std::string(open_section) + ">\r\n";
                xml += "  <" + std::string(key.section) + ">\r\n";
            }
            if (!key.group.empty()) xml += "    <" + std::string(key.group) + ">\r\n";
            open_section = key.section;
            open_group = key.group;
        }
        const std::string indent = key.group.empty() ? "    " : "      ";
        xml += indent + "<" + std::string(key.key) + ">" + escape(language.texts[i]) + "</" +
               std::string(key.key) + ">\r\n";
    }
    if (!open_group.empty()) xml += "    </" + std::string(open_group) + ">\r\n";
    if (!open_section.empty()) xml += "  </" + std::string(open_section) + ">\r\n";
    xml += "</Lang>\r\n";
    return xml;
}

// UTF-8 to UTF-16LE bytes; the texts above are well-formed UTF-8.
std::string utf16le(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        char32_t c;
        int follow;
        if (b < 0x80)
            c = b, follow = 0;
        else if (b < 0xE0)
            c = b & 0x1F, follow = 1;
        else if (b < 0xF0)
            c = b & 0x0F, follow = 2;
        else
            c = b & 0x07, follow = 3;
        ++i;
        for (int k = 0; k < follow && i < utf8.size(); ++k, ++i) c = c << 6 | (utf8[i] & 0x3F);
        auto put = [&](char16_t u) {
            out += static_cast<char>(u & 0xFF);
            out += static_cast<char>(u >> 8);
        };
        if (c >= 0x10000) {
            put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            put(static_cast<char16_t>(c));
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: langgen <output folder>\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (std::size(LANGUAGES) != std::size(devshell::LANGUAGE_FILES)) {
        std::fprintf(stderr, "langgen: the language table is incomplete\n");
        return 1;
    }
    for (const Language& language : LANGUAGES) {
        for (const char* text : language.texts) {
            if (text == nullptr) {
                std::fprintf(stderr, "langgen: %s lacks a text\n", std::string(language.file).c_str());
                return 1;
            }
        }
        std::string bytes;
        if (language.encoding == FileEncoding::Utf16LeBom)
            bytes = "\xFF\xFE" + utf16le(document(language, "UTF-16"));
        else
            bytes = "\xEF\xBB\xBF" + document(language, "UTF-8");
        const std::filesystem::path file = dir / (std::string(language.file) + ".xml");
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "langgen: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
