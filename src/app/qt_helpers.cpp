/*
 * Converts between the core's UTF-8 text, paths and RGBA images and their Qt equivalents, and pads
 * rows of a grid layout.
 */
#include "app/qt_helpers.h"

#include "base/path_text.h"

#include <QGridLayout>

#include <algorithm>

namespace vantelle {

QString qt_text(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString qt_path(const std::filesystem::path& path) { return qt_text(path_to_utf8(path)); }

std::filesystem::path path_from_qt(const QString& text)
{
    return path_from_utf8(text.toStdString());
}

QImage to_qimage(const Image& image)
{
    QImage picture(image.width(), image.height(), QImage::Format_RGBA8888);
    // Copies `width * 4` bytes per row, one scanline at a time, so no row stride is assumed on
    // either side.
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(image.row(y), std::size_t(image.width()) * 4, picture.scanLine(y));
    return picture;
}

Image image_from_qimage(const QImage& picture)
{
    // Converts any input format to 8-bit RGBA first, so that the byte-for-byte row copy matches
    // the core's layout.
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    Image image(rgba.width(), rgba.height());
    for (int y = 0; y < rgba.height(); ++y)
        std::copy_n(rgba.constScanLine(y), std::size_t(rgba.width()) * 4, image.row(y));
    return image;
}

void pad_row(QGridLayout* grid, int row, int above, int below)
{
    // Worked example: row 2 sets the heights of grid rows 6 and 8 and leaves row 7 for the
    // content.
    grid->setRowMinimumHeight(3 * row, above);
    grid->setRowMinimumHeight(3 * row + 2, below);
}

} // namespace vantelle
