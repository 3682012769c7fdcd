#include <QLocale>

#include "platform/qt/application.h"

namespace platform::qt {

std::uint16_t system_language_id(const char* locale_name) {
    const QLocale locale = locale_name ? QLocale(QString::fromUtf8(locale_name)) : QLocale::system();
    // Primary language ids and the Chinese sublanguages as the system numbers them.
    switch (locale.language()) {
        case QLocale::Chinese: {
            unsigned sub = 0;
            switch (locale.territory()) {
                case QLocale::China:
                    sub = 2;
                    break;
                case QLocale::Singapore:
                    sub = 4;
                    break;
                case QLocale::Taiwan:
                    sub = 1;
                    break;
                case QLocale::HongKong:
                    sub = 3;
                    break;
                case QLocale::Macau:
                    sub = 5;
                    break;
                default:
                    break;
            }
            return static_cast<std::uint16_t>(sub << 10 | 0x04);
        }
        case QLocale::English:
            return 0x0409;
        case QLocale::Turkish:
            return 0x041F;
        case QLocale::German:
            return 0x0407;
        case QLocale::French:
            return 0x040C;
        case QLocale::Italian:
            return 0x0410;
        case QLocale::Spanish:
            return 0x0C0A;
        case QLocale::Japanese:
            return 0x0411;
        case QLocale::Korean:
            return 0x0412;
        case QLocale::Russian:
            return 0x0419;
        case QLocale::Arabic:
            return 0x0401;
        default:
            return 0;  // neutral: English is chosen
    }
}

}  // namespace platform::qt
