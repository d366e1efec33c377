// Painting of a plain-text label from pictures of the texts it showed.
#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QString>

class QLabel;

namespace ivora {

// Paints a frameless plain-text label from kept pictures of its last texts.
// A font as large as the score's is too big for the glyph cache, so that
// every repaint would fill each glyph's outline anew; a live score repaints
// at every turn of the loop, mostly between a few texts. The pictures are
// drawn as the label draws itself, and one is made anew whenever anything
// that shapes it changes (text, colours, font, size, alignment).
class LabelPictures : public QObject {
public:
    // Paints `label` from now on; a child of it.
    explicit LabelPictures(QLabel& label);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString _key() const;
    QImage _draw() const;

    QLabel& _label;
    QCache<QString, QImage> _pictures;
};

}  // namespace ivora
