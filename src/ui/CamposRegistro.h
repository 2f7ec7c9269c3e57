#pragma once
// Short reads of a dataset's current record by a field name the program writes as a C
// string, for the record windows' rules.

#include "platform/db/Dataset.h"
#include "platform/db/Field.h"

namespace campos {

inline db::Field &campo(const db::Dataset &ds, const char *c)
{
    return ds.FieldByName(QString::fromLatin1(c));
}
inline int entero(const db::Dataset &ds, const char *c)
{
    return campo(ds, c).AsInteger();
}
inline QString texto(const db::Dataset &ds, const char *c)
{
    return campo(ds, c).AsString();
}
inline bool marcado(const db::Dataset &ds, const char *c)
{
    return campo(ds, c).AsBoolean();
}

} // namespace campos
