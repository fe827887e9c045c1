#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace zorv {

// Named announcements within this process, without sender or contents (never sent to other
// programs). GUI thread only.
class ZorvNotificationCenter : public QObject {
    Q_OBJECT
public:
    // The process's center, made on first use.
    static ZorvNotificationCenter& defaultCenter();

    void post(const QString& name);

    // Calls `callback` for every later post of `name` while `context` lives (or until the returned
    // connection is broken).
    QMetaObject::Connection observe(const QString& name, QObject* context, std::function<void()> callback);

signals:
    void posted(const QString& name);
};

} // namespace zorv
