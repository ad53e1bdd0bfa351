// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <stdexcept>
#include <variant>

namespace orvel {

// The shared store could not be opened, read or written. Its text is meant for a log line.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString& message);
    [[nodiscard]] QString message() const;
};

// One stored value: an integer, a text or a flag.
using StoreValue = std::variant<qint64, QString, bool>;

// Typed key-value store shared by the application, its background runs and the desktop
// widget: the local settings, the widget's data keys and its redraw requests live here.
// Calls are synchronous and throw StoreError on any failure; a missing key reads as absent.
class SharedStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] virtual std::optional<StoreValue> read(const QString& key) = 0;
    // Replaces the value under key, whatever type it held.
    virtual void write(const QString& key, const StoreValue& value) = 0;
    virtual void remove(const QString& key) = 0;

    // Typed reads: absent when the key is missing, StoreError when it holds another type.
    [[nodiscard]] std::optional<qint64> readInteger(const QString& key);
    [[nodiscard]] std::optional<QString> readText(const QString& key);
    [[nodiscard]] std::optional<bool> readFlag(const QString& key);

    // Asks everyone drawing from this store (the desktop widget) to redraw. Emits
    // redrawRequested here; stores shared between processes also tell the others.
    virtual void requestRedraw() = 0;

Q_SIGNALS:
    void redrawRequested();
};

// The name of a value's type, for messages: "integer", "text" or "flag".
[[nodiscard]] QString storeTypeName(const StoreValue& value);

} // namespace orvel
