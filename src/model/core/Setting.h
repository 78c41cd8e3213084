#pragma once
// One value the editor keeps between runs: its key, its type and the value it
// has until the user sets one. Every setting is declared once, next to the
// code that uses it, and read and written through here instead of reading
// QSettings keys by hand, so a key is spelt once and a stored value of the
// wrong type (a hand-edited file, an older version) reads as the default.

#include <QSettings>
#include <QString>
#include <QVariant>

#include <type_traits>
#include <utility>

namespace mossgrove {

// The editor's settings file: organisation and application "Mossgrove",
// whatever names the running program was given.
class AppSettings : public QSettings {
public:
    AppSettings() : QSettings(QStringLiteral("Mossgrove"), QStringLiteral("Mossgrove")) {}
};

template <class T>
class Setting {
public:
    Setting(QString key, T fallback) : key_(std::move(key)), fallback_(std::move(fallback)) {}

    const QString& Key() const { return key_; }
    const T& Default() const { return fallback_; }

    T Get(const QSettings& store) const {
        const QVariant stored = store.value(key_);
        if (!stored.isValid() || !IsStoredAs(stored)) return fallback_;
        return stored.value<T>();
    }
    void Set(QSettings& store, const T& value) const { store.setValue(key_, QVariant::fromValue(value)); }
    // Forgets the value, so the default holds again.
    void Clear(QSettings& store) const { store.remove(key_); }

    // The same on the user's settings file.
    T Get() const { return Get(AppSettings()); }
    void Set(const T& value) const {
        AppSettings store;
        Set(store, value);
    }
    void Clear() const {
        AppSettings store;
        Clear(store);
    }

private:
    // INI files and the registry give every value back as text (or a list of
    // texts): a number is one when all of its text converts.
    static bool IsStoredAs(const QVariant& stored) {
        if constexpr (std::is_same_v<T, int>) {
            bool ok = false;
            stored.toInt(&ok);
            return ok;
        } else if constexpr (std::is_same_v<T, QStringList>) {
            return stored.canConvert<QStringList>();
        } else {
            return stored.canConvert<T>();
        }
    }

    QString key_;
    T fallback_;
};

}  // namespace mossgrove
