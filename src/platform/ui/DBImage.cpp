/*
 * Shows the picture held in a field and writes new picture bytes to it. The link's reload signal
 * leads to load(), which decodes the field into m_pixmap; painting uses that pixmap alone and does
 * not read the field. Loading a file and clearing both run inside guarded(), put the dataset in
 * edit through the link, change the field and then call load(), so what is shown comes from the
 * field itself.
 */
#include "DBImage.h"

#include "CarpetaDialogos.h"
#include "ErrorReport.h"
#include "FieldLink.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>

namespace ui {

DBImage::DBImage(QWidget *parent) : QFrame(parent), m_link(new FieldLink(this))
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(32, 32);
    connect(m_link, &FieldLink::reload, this, &DBImage::load);
}

DBImage::DBImage(db::DataSource *source, const QString &fieldName, QWidget *parent)
    : DBImage(parent)
{
    m_link->setFieldName(fieldName);
    m_link->setDataSource(source);
}

void DBImage::setDataSource(db::DataSource *source)
{
    m_link->setDataSource(source);
}

void DBImage::setDataField(const QString &fieldName)
{
    m_link->setFieldName(fieldName);
}

void DBImage::setFieldReadOnly(bool on)
{
    m_link->setReadOnly(on);
}

db::Field *DBImage::field() const
{
    return m_link->field();
}

void DBImage::load()
{
    // The old pixmap goes first: with no field, a null one or bytes that do not decode, the frame
    // stays blank instead of keeping the previous record's picture.
    m_pixmap = QPixmap();
    if (db::Field *f = field(); f && !f->IsNull())
        m_pixmap.loadFromData(f->AsBytes());
    update();
}

bool DBImage::loadFromFile(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return guarded(this, [&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw db::Error(QStringLiteral("No se puede abrir el archivo %1.").arg(name));
        const QByteArray bytes = file.readAll();
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QByteArray format = reader.format();
        // The format is told from the bytes, not from the file's extension, and the picture is
        // decoded before the dataset goes into edit, so a refused file leaves the record as it
        // was.
        if ((format != "jpeg" && format != "png") || reader.read().isNull())
            throw db::Error(QStringLiteral("El archivo %1 no es una imagen JPEG o PNG.").arg(name));
        if (!m_link->edit())
            throw db::Abort{};
        db::Field *f = field();
        if (!f)
            throw db::Abort{};
        f->SetAsBytes(bytes); // stored as it came, without re-encoding
        load();
    });
}

bool DBImage::attachFromDialog()
{
    // Checked before the dialog opens, so nobody picks a file for a field that cannot be changed.
    if (!m_link->canModify())
        return false;
    const QString path = PideArchivoAbrir(this, QStringLiteral("Adjuntar imagen"),
                                          {QStringLiteral("Imágenes (*.jpg *.jpeg *.png)"),
                                           QStringLiteral("Todos los archivos (*)")});
    if (path.isEmpty())
        return false;
    return loadFromFile(path);
}

bool DBImage::clearPicture()
{
    return guarded(this, [&] {
        if (!m_link->edit())
            throw db::Abort{};
        db::Field *f = field();
        if (!f)
            throw db::Abort{};
        f->Clear();
        load();
    });
}

void DBImage::paintEvent(QPaintEvent *e)
{
    QFrame::paintEvent(e);
    if (m_pixmap.isNull())
        return;
    QPainter p(this);
    const QRect area = contentsRect().adjusted(2, 2, -2, -2);
    QSize size = m_pixmap.size();
    // Only shrinks. In an area of 150 x 100, a picture of 600 x 200 is drawn at 150 x 50, while
    // one of 40 x 30 keeps its size; both are centred.
    if (size.width() > area.width() || size.height() > area.height())
        size.scale(area.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(area.center());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(target, m_pixmap);
}

void DBImage::mouseDoubleClickEvent(QMouseEvent *e)
{
    emit activated();
    e->accept();
}

void DBImage::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        emit activated();
        // Accepted so that Enter does not go on to the parent, where a dialog would press its
        // default button.
        e->accept();
        return;
    }
    QFrame::keyPressEvent(e);
}

} // namespace ui
