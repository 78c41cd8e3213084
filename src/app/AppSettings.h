#pragma once
// The editor's settings, kept between runs under the organisation and
// application "Mossgrove" whatever names the running program was given.

#include <QSettings>

namespace mossgrove {

class AppSettings : public QSettings {
public:
    AppSettings() : QSettings(QStringLiteral("Mossgrove"), QStringLiteral("Mossgrove")) {}
};

}  // namespace mossgrove
