#pragma once

#include "imaging/image.h"

#include <QImage>
#include <QString>

#include <filesystem>
#include <string_view>

class QGridLayout;

namespace vantelle {

// Small bridges between the core's types and Qt's, shared by the window's files.

// UTF-8 text, as the core holds it, for Qt.
QString qt_text(std::string_view text);

// A path for showing or handing to Qt, and back; the core takes paths as std::filesystem::path.
QString qt_path(const std::filesystem::path& path);
std::filesystem::path path_from_qt(const QString& text);

// Copies of a picture between the core's RGBA image and Qt's (straight alpha both ways).
QImage to_qimage(const Image& image);
Image image_from_qimage(const QImage& picture);

// Rows of a card or panel grid, each between two fixed gaps: grid row 3r + 1 holds the
// content of row r, rows 3r and 3r + 2 its padding above and below, as tall as asked.
void pad_row(QGridLayout* grid, int row, int above, int below);

} // namespace vantelle
