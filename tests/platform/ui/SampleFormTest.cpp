// A record form built from the controls, drawn offscreen to build/shots/controls.png so that
// its look (alignment, Spanish texts) can be checked by eye.
#include "UiTestData.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBImage.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DBText.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/RecordToolBar.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace uitest;
using ui::RecordCommand;

TEST(SampleForm, DrawsEveryControl)
{
    // Outlives the form declared below, whose controls are bound to its source.
    UiData data(40);
    {
        // A picture for the first record.
        QImage logo(120, 80, QImage::Format_RGB32);
        logo.fill(QColor(30, 90, 160));
        QPainter p(&logo);
        p.setPen(Qt::white);
        p.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("LOGO"));
        // The painter has to let go of the image before it is saved.
        p.end();
        QByteArray bytes;
        // The buffer writes straight into bytes, which therefore must outlive it.
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        logo.save(&buf, "PNG");
        // The fields are set between Edit and Post, which stores them in the record together.
        data.table().Edit();
        data.table().FieldByName(QStringLiteral("Foto")).SetAsBytes(bytes);
        data.table().FieldByName(QStringLiteral("Fecha")).SetAsDate(QDate(2024, 3, 1));
        data.table().FieldByName(QStringLiteral("Activo")).SetAsBoolean(true);
        data.table().FieldByName(QStringLiteral("Motivo")).SetAsInteger(3);
        data.table()
            .FieldByName(QStringLiteral("Notas"))
            .SetAsString(QStringLiteral("Cliente preferente.\nLlamar por la mañana."));
        data.table().Post();
    }

    QWidget form;
    form.setWindowTitle(QStringLiteral("Compañía Nº1 - Nombre 1"));
    auto *outer = new QVBoxLayout(&form);
    // The New entry spells out empty values and zeros only to reach the last member of the
    // description, which it sets to true.
    auto *bar = new ui::RecordToolBar(
        {{RecordCommand::First, QStringLiteral("Primero")},
         {RecordCommand::Prior, QStringLiteral("Anterior")},
         {RecordCommand::Next, QStringLiteral("Siguiente")},
         {RecordCommand::Last, QStringLiteral("Último")},
         {RecordCommand::New, QStringLiteral("&Nuevo"), {}, {}, {}, 0, 0, true},
         {RecordCommand::Save, QStringLiteral("&Guardar")},
         {RecordCommand::Cancel, QStringLiteral("&Cancelar")},
         {RecordCommand::Delete, QStringLiteral("&Eliminar")},
         {RecordCommand::Print, QStringLiteral("&Imprimir")},
         {RecordCommand::Close, QStringLiteral("Ce&rrar")}},
        &form);
    bar->bindNavigation(&data.source());
    outer->addWidget(bar);

    auto *box = new QGroupBox(QStringLiteral("Datos generales"), &form);
    auto *grid = new QGridLayout(box);
    ui::addEditRow(grid, 0, QStringLiteral("Códi&go"), &data.source(), QStringLiteral("Codigo"), 8);
    ui::addEditRow(grid, 1, QStringLiteral("&Nombre"), &data.source(), QStringLiteral("Nombre"));
    ui::addEditRow(grid, 2, QStringLiteral("&Importe"), &data.source(), QStringLiteral("Importe"),
                   14);
    ui::addFieldRow(grid, 3, QStringLiteral("&Fecha de alta"),
                    new ui::DBDateEdit(&data.source(), QStringLiteral("Fecha")));
    auto *motivo = new ui::DBComboBox(&data.source(), QStringLiteral("Motivo"));
    // Each item is a caption and its stored value joined by an equals sign. The first record holds
    // 3, which goes with "Impago (baja)".
    motivo->setNameValueItems(
        {QStringLiteral("No especificado=0"), QStringLiteral("Reemplazo (nulo)=1"),
         QStringLiteral("Impago (baja)=3"), QStringLiteral("Venta/Cese riesgo (baja)=4")});
    ui::addFieldRow(grid, 4, QStringLiteral("&Motivo anulación"), motivo);
    // The check box carries its own caption, so it goes straight into the edits' column, with
    // column 0 left empty in row 5.
    grid->addWidget(
        new ui::DBCheckBox(QStringLiteral("&Activo"), &data.source(), QStringLiteral("Activo")), 5,
        1);
    auto *notas = new ui::DBMemo(&data.source(), QStringLiteral("Notas"));
    // A fixed height keeps the memo from taking room that the list below should get.
    notas->setFixedHeight(60);
    ui::addFieldRow(grid, 6, QStringLiteral("No&tas"), notas);
    auto *logo = new ui::DBImage(&data.source(), QStringLiteral("Foto"));
    logo->setFixedSize(150, 110);
    grid->addWidget(new QLabel(QStringLiteral("Logotipo"), box), 0, 2);
    // Spans rows 1 to 4 beside the edits, under its label in row 0, so that the picture's height
    // is shared by four rows instead of stretching one.
    grid->addWidget(logo, 1, 2, 4, 1, Qt::AlignTop);
    // Shows the same field as the edit in row 2, through a second control bound to the same
    // source.
    auto *importe = new ui::DBText(&data.source(), QStringLiteral("Importe"));
    grid->addWidget(new QLabel(QStringLiteral("Importe actual:"), box), 5, 2);
    grid->addWidget(importe, 6, 2, Qt::AlignTop);
    // Column 1 takes the spare width, so the labels and the picture column keep to what they need.
    grid->setColumnStretch(1, 1);
    outer->addWidget(box);

    auto *list = new ui::DBGrid(&data.source(), &form);
    list->setColumns({{QStringLiteral("Codigo"), QStringLiteral("Código"), 70},
                      {QStringLiteral("Nombre"), QStringLiteral("Nombre"), 220},
                      {QStringLiteral("Importe"), QStringLiteral("Importe"), 100},
                      {QStringLiteral("Fecha"), QStringLiteral("Fecha alta"), 100}});
    // The list is the only item with a stretch factor, so it gets the height left over by the bar
    // and the box.
    outer->addWidget(list, 1);

    form.resize(720, 640);
    form.show();
    // Lets the pending show, layout and paint events run before the record is chosen.
    QApplication::processEvents();
    // Goes to record 1, the one given a picture, notes and a date above, so that those controls
    // have something to draw.
    data.table().SetRecNo(1);
    // Handles what the move has queued, so that the picture is taken of a settled form.
    QApplication::processEvents();

    const QPixmap shot = form.grab();
    ASSERT_FALSE(shot.isNull());
    // TRAMONTA_BINARY_DIR has to be a string literal set by the build, since QStringLiteral works
    // on literals only.
    const QString dir = QStringLiteral(TRAMONTA_BINARY_DIR) + QStringLiteral("/shots");
    // Saving does not create directories, so the path is made first; mkpath also succeeds when it
    // already exists.
    QDir().mkpath(dir);
    // Only the writing of the file is checked here, so a change in the look does not fail the
    // test.
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/controls.png")));
}
