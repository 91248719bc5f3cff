/*
 * Keeps the edit kinds in a function-local static list that is created on first use and kept in
 * registration order. Registering a name that already exists replaces that entry where it stands;
 * any other name is appended.
 */
#include "platform/forms/EditRepository.h"

namespace platform {

namespace {

QList<TEditKind>& Kinds()
{
    static QList<TEditKind> kinds;
    return kinds;
}

} // namespace

void RegisterEditProperties(const QMetaObject* propertiesClass, const QString& resourceString)
{
    // Only the first bar splits the string: "a|b|c" gives the name "a" and the description "b|c".
    const qsizetype bar = resourceString.indexOf(QLatin1Char('|'));
    TEditKind kind;
    kind.name = bar < 0 ? resourceString : resourceString.left(bar);
    kind.description = bar < 0 ? QString() : resourceString.mid(bar + 1);
    kind.propertiesClass = propertiesClass;
    for (TEditKind& existing : Kinds()) {
        if (existing.name.compare(kind.name, Qt::CaseInsensitive) == 0) {
            existing = kind;
            return;
        }
    }
    Kinds().append(kind);
}

void UnregisterEditProperties(const QMetaObject* propertiesClass)
{
    Kinds().removeIf([&](const TEditKind& kind) { return kind.propertiesClass == propertiesClass; });
}

const TEditKind* FindEditKind(const QString& name)
{
    for (const TEditKind& kind : Kinds())
        if (kind.name.compare(name, Qt::CaseInsensitive) == 0)
            return &kind;
    return nullptr;
}

QList<TEditKind> RegisteredEditKinds()
{
    return Kinds();
}

} // namespace platform
