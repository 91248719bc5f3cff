#pragma once
// The registry of edit kinds: settings classes of edits (a date edit's
// TcxDateEditProperties and its descendants) under a registered name with a
// description, so that a grid's column or an editor repository can name the
// edit it wants ("kel-DateEdit") and create its settings by class. Names
// compare without regard to letter case; registering a name again replaces
// its entry. Main thread only, like the widgets it serves.
#include <QList>
#include <QMetaObject>
#include <QString>

namespace platform {

struct TEditKind {
    QString name;
    QString description;
    const QMetaObject* propertiesClass = nullptr;
};

// resourceString: the name, "|", the description ("kel-DateEdit|Erweiterte
// DatumEdit"); without a bar it is the name alone.
void RegisterEditProperties(const QMetaObject* propertiesClass, const QString& resourceString);
// Removes every entry of the class.
void UnregisterEditProperties(const QMetaObject* propertiesClass);
// Null when no kind has the name.
const TEditKind* FindEditKind(const QString& name);
// In the order of registration.
QList<TEditKind> RegisteredEditKinds();

} // namespace platform
