#pragma once
// The ammunition label's pixels: its text in black on white, exactly as Qt's
// drawText(rect, flags, text) lays it out, kept in an image of the label's size that
// the playfield copies from whenever it repaints part of the label.
//
// The usual text is fixed words followed by a number ("残り弾数： 39"), and it changes with
// every shot. For those, the words and each character a number can hold are shaped once,
// and a new number is drawn from those glyphs through fixed arrays and a painter that
// stays open, so a new count allocates nothing. Before the glyphs are trusted for a set of
// words, the result is compared, pixel for pixel, with drawText over texts that hold every
// pair of those characters; where it differs, or for any other text, drawText draws it.
#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRawFont>
#include <QSize>
#include <QString>
#include <QStringView>
#include <array>

namespace tovarin::ui {

class LabelGlyphs {
 public:
  // A label of `size` whose text is laid out with drawText(QRect({0, 0}, size), flags, text).
  LabelGlyphs(const QFont& font, QSize size, int flags);
  LabelGlyphs(const LabelGlyphs&) = delete;
  LabelGlyphs& operator=(const LabelGlyphs&) = delete;

  // Draws `text` and returns the label's pixels (RGB32, of the label's size).
  const QImage& render(QStringView text);
  const QImage& image() const { return image_; }
  // Whether the last text was drawn from the shaped glyphs rather than by drawText.
  bool lastFromGlyphs() const { return lastFromGlyphs_; }

  // The characters a number can hold after the words.
  static constexpr char16_t kNumberChars[] = u" -.0123456789";
  static constexpr int kNumberCharCount = int(sizeof(kNumberChars) / sizeof(char16_t)) - 1;

 private:
  struct Glyph {
    int font = 0;  // in fonts_
    quint32 index = 0;
    QPointF at;
    qreal advance = 0;
  };
  struct Shaped {
    QString words;
    bool usable = false;
    QList<Glyph> wordGlyphs;
    qreal numberStart = 0;
    std::array<Glyph, kNumberCharCount> numberGlyphs{};
  };
  // Few sets of words are ever shaped: a label that keeps changing its words is drawn
  // by drawText rather than checked again and again.
  static constexpr int kMaxShaped = 4;
  // Glyphs in one label; the box holds far fewer.
  static constexpr int kMaxGlyphs = 64;

  bool prepare(Shaped& shaped);
  // Lays out the words' and the number's glyphs; false when they might not stay on one
  // line (only drawText knows where a wider text wraps) or are too many.
  bool compose(const Shaped& shaped, QStringView number);
  void drawComposed(QImage& into, QPainter& painter);
  void drawByDrawText(QImage& into, QPainter& painter, QStringView text) const;
  static void fillWhite(QImage& image);
  int fontIndex(const QRawFont& font);

  QFont font_;
  QSize size_;
  int flags_;
  QImage image_;
  QPainter painter_;  // open on image_ for as long as it lives
  bool lastFromGlyphs_ = false;

  std::array<Shaped, kMaxShaped> shaped_;
  int shapedCount_ = 0;
  QList<QRawFont> fonts_;
  // What compose laid out, in drawing order.
  std::array<int, kMaxGlyphs> glyphFont_{};
  std::array<quint32, kMaxGlyphs> glyphIndex_{};
  std::array<QPointF, kMaxGlyphs> glyphAt_{};
  int glyphCount_ = 0;
  QGlyphRun run_;
};

}  // namespace tovarin::ui
