#pragma once
// The row actions of the claim report windows: the policy, the policy's receipts or the claim
// of the current row, each refused without a selection or without the right to open it.

#include <QString>

class QWidget;
namespace db {
class Dataset;
}

enum class AccionFilaSin { Poliza, Recibos, Siniestro };

// campo: the row's field that holds the policy's or the claim's code.
void AbreDesdeFilaSin(QWidget *ventana, db::Dataset &filas, AccionFilaSin accion,
                      const QString &campo);
