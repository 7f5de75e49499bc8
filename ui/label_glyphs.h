#pragma once
// A one-line label whose text is fixed words followed by a number ("残り弾数： 39"), drawn
// from glyphs shaped once instead of laying the whole text out again each time the
// number changes. The words are shaped once; each character a number can hold is shaped
// once with its advance. Before it is trusted for a set of words, the result is compared,
// pixel for pixel, with Qt's own drawText over texts that hold every pair of those
// characters; where it differs, or for any other text, the caller draws the text itself.
#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <array>

class QPainter;

namespace tovarin::ui {

class LabelGlyphs {
 public:
  // The label is drawn into images of `format` with drawText(box, flags, text).
  LabelGlyphs(const QFont& font, QRect box, int flags, QImage::Format format);

  // Draws `text` in black into `image` within `clip`, exactly as drawText would, and
  // returns true; returns false, having drawn nothing, when it cannot vouch for that.
  bool draw(QImage& image, QRect clip, const QString& text);

  // The characters a number can hold after the words.
  static constexpr char16_t kNumberChars[] = u" -.0123456789";
  static constexpr int kNumberCharCount = int(sizeof(kNumberChars) / sizeof(char16_t)) - 1;

 private:
  struct Glyph {
    QRawFont font;
    quint32 index = 0;
    QPointF at;
    qreal advance = 0;
  };
  struct Shaped {
    QString words;
    bool usable = false;
    QList<Glyph> wordGlyphs;
    qreal numberStart = 0;
    std::array<Glyph, kNumberCharCount> numberGlyphs;
    // The words drawn once on white: where the label stands on white, as it does on the
    // playfield, their pixels are copied and only the number is drawn.
    QImage wordsOnWhite;
  };
  // Few sets of words are ever shaped: a label that keeps changing its words is drawn
  // by the caller rather than checked again and again.
  static constexpr int kMaxShaped = 4;

  // Shapes and checks the glyphs for `shaped.words`; false when they cannot be used.
  bool prepare(Shaped& shaped);
  bool compose(const Shaped& shaped, const QString& text);
  // Draws what compose laid out into `image` within `clip`.
  void drawComposed(const Shaped& shaped, QImage& image, QRect clip);
  void drawGlyphs(QPainter& painter, const QList<Glyph>& glyphs);
  bool matchesDrawText(const Shaped& shaped, const QString& text);

  QFont font_;
  QRect box_;
  int flags_;
  QImage::Format format_;
  QImage mine_, theirs_;  // for the checks

  QList<Shaped> shaped_;
  QList<Glyph> number_;  // the number's glyphs, as compose laid them out
  QGlyphRun run_;
  QList<quint32> runIndexes_;
  QList<QPointF> runPositions_;
};

}  // namespace tovarin::ui
