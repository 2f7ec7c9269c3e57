#pragma once
// What the tests of the analysis windows by entity share: two insurers, a provider, a
// sub-agent (7), a collector (9) and a holder whose name holds quotes; the window under test
// held in its global; choosing in the shared frames; the result's codes, fields and
// conditions; and the walk that opens every member from the main window.
//
//   class MiTest : public test::VentanasInformeTest {};
//   TEST_P(MiTest, Algo) { auto *w = abre<TFormRecCompania>(FormRecCompania); ... }

#include "AppTest.h"
#include "DatosRecibos.h"
#include "ui/FormInformeCriterios.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>

class TFrameFilHorFecha;
class TFrameMultiSel;

namespace db {
class Query;
}

namespace test {

// The rows of q, read through its pages, sorted by the calculated field campo, whose SQL the
// window added as a column: row by row the SQL must give the code's value (amounts to the
// cent, blanks alike), and the rows come in its order (blanks first, numbers ascending, each
// text in one run). The faults found, each naming the row by clave; none read is a fault.
QStringList DiferenciasCalculado(db::Query &q, const QString &campo, const QString &clave);
// The window sorted by each calculated field it declares, in turn: the faults of each order
// (it must still read by pages, its keys ordered first, and DiferenciasCalculado), each
// naming its field.
QStringList DiferenciasCadaCalculado(TFormInformeCriterios &w, const QString &clave);

class VentanasInformeTest : public AppTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new window of type T kept in its global and freed after the test.
    template <class T, class G> T *abre(QPointer<G> &global)
    {
        auto *w = new T;
        global = w;
        v.reset(w);
        v->setAttribute(Qt::WA_DeleteOnClose, false);
        return w;
    }

    // A new window of the family's member miembro: the members' globals are given in the
    // order of the family's values.
    template <class Base, class... T> Base *abreMiembro(int miembro, QPointer<T> &...globales)
    {
        Base *w = nullptr;
        int i = 0;
        ((i++ == miembro ? void(w = abre<T>(globales)) : void()), ...);
        return w;
    }
    // A row's fields: the defaults with the fields given over them.
    static QVariantMap conCampos(QVariantMap defectos, const QVariantMap &campos);

    static void elige(TFrameMultiSel *f, const QString &codigo, const QString &nombre);
    static void fechas(TFrameFilHorFecha *f, const QString &de, const QString &a);
    // The result's codes in the grid's order; none while it is closed.
    QList<int> codigos() const;
    QVariant campo(int codigo, const char *nombre) const;
    // The statement's conditions, from " WHERE" to its order.
    QString condiciones() const;

    struct AccionVentana
    {
        const char *accion, *ventana;
    };
    // Runs each action twice from a main window of 1400 x 900: one window of the family
    // opens (checked by esMiembro), its captions fit, and it is grabbed into carpeta before
    // and after an analysis with what analiza sets; the result's column titles read whole,
    // sorted by each column in turn. Then the windows close and forget themselves.
    void abreDesdeVentanaPrincipal(const QList<AccionVentana> &casos, const QString &carpeta,
                                   const std::function<bool(QWidget *)> &esMiembro,
                                   const std::function<void(TFormInformeCriterios &)> &analiza);

    std::unique_ptr<DatosRecibos> d;
    std::unique_ptr<TFormInformeCriterios> v;
    int ciaA = 0, ciaB = 0, prov = 0, sub7 = 0, cob9 = 0, tomador = 0;
};

} // namespace test
