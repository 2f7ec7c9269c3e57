#pragma once
// The working currency on a dataset's money fields: the texts shown and typed for an amount
// stored in euros, in euros or pesetas as the display switch says.

#include <QString>
#include <QVariant>

namespace db {
class Dataset;
class Field;
} // namespace db

// Puts the display and entry handlers of the working currency on a dataset's money fields.
void AplicaFormatoMoneda(db::Dataset &ds);
// The text of an amount stored in euros, in the working currency: display "1.664 Pts" /
// "6,01 €", editing "1664" / "6,01"; a null value gives "".
QString ImporteGetText(const db::Field &campo, bool mostrar = true);
// Stores a typed amount in the working currency as euros; an empty text changes nothing.
void ImporteSetText(db::Field &campo, const QString &texto);
QString TextoImporte(const QVariant &euros, bool mostrar);
// The euros to store for a typed amount; false when the text is no number.
bool ValorImporte(const QString &texto, double *euros);
