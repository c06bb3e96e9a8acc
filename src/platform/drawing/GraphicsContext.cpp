/*
 * Wraps a QPainter in a y-up coordinate system with its origin at the bottom left, and routes
 * every drawing call to the active painter. The active painter is the base one or, while
 * transparency layers are open, the painter of the innermost layer. A stack of states holds the
 * current shadow. It grows with saveState and beginTransparencyLayer and shrinks with restoreState
 * and endTransparencyLayer, which must pair up. A shadowed shape is painted into an offscreen
 * layer whose alpha is blurred, tinted and drawn before the layer itself. Scope makes a context
 * the one returned by current() and restores the previous one when it ends.
 */
#include "platform/drawing/GraphicsContext.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintDevice>

#include <algorithm>
#include <cmath>

namespace kr {

namespace {
// Set by Scope and put back by its destructor, so nested scopes unwind in order.
GraphicsContext* currentContext = nullptr;

// Three passes of a box blur approximate a Gaussian of the given radius.
void blurAlpha(std::vector<float>& alpha, int width, int height, double radius) {
  // Half-width of the box window, at least 1: radius 6 gives box 3, a window of 7 pixels.
  const int box = std::max(1, int(std::lround(radius / 2.0)));
  // Sized to the longer side so one buffer serves both rows and columns. The copy is needed
  // because at() writes in place while later sums still read the old values.
  std::vector<float> in(size_t(std::max(width, height)));
  auto pass = [&](int count, int length, auto at) {
    for (int i = 0; i < count; ++i) {
      for (int j = 0; j < length; ++j)
        in[size_t(j)] = at(i, j);
      double sum = 0; // window [j - box, j + box], zero outside the image
      // Window for j = 0 covers indices 0..box.
      for (int k = 0; k <= box && k < length; ++k)
        sum += in[size_t(k)];
      for (int j = 0; j < length; ++j) {
        // Always divides by the full window size, so pixels beyond the edge count as zero and
        // edges fade.
        at(i, j) = float(sum / (2 * box + 1));
        // Slides the window for j + 1: adds the index entering on the right and drops the one
        // leaving on the left.
        if (j + box + 1 < length)
          sum += in[size_t(j + box + 1)];
        if (j - box >= 0)
          sum -= in[size_t(j - box)];
      }
    }
  };
  for (int round = 0; round < 3; ++round) {
    // Horizontal pass along each row, then a vertical pass along each column.
    pass(height, width, [&](int y, int x) -> float& { return alpha[size_t(y * width + x)]; });
    pass(width, height, [&](int x, int y) -> float& { return alpha[size_t(y * width + x)]; });
  }
}

// Turns an image into its shadow: the source alpha, blurred in device pixels, tinted with the
// shadow colour, premultiplied.
QImage shadowImage(const QImage& source, const Shadow& shadow) {
  const int w = source.width(), h = source.height();
  std::vector<float> alpha(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    for (int x = 0; x < w; ++x)
      alpha[size_t(y * w + x)] = float(qAlpha(row[x]));
  }
  if (shadow.blurRadius > 0)
    blurAlpha(alpha, w, h, shadow.blurRadius * source.devicePixelRatio());
  QImage result(w, h, QImage::Format_ARGB32_Premultiplied);
  result.setDevicePixelRatio(source.devicePixelRatio());
  const QColor c = shadow.color.toRgb();
  for (int y = 0; y < h; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < w; ++x) {
      // Combines the blurred alpha with the colour's alpha: source alpha 255 under a colour of
      // alpha 0.5 gives a = 0.5.
      const double a = alpha[size_t(y * w + x)] / 255.0 * c.alphaF();
      // Premultiplied, so each colour channel is scaled by a.
      row[x] = qRgba(int(c.red() * a + 0.5), int(c.green() * a + 0.5), int(c.blue() * a + 0.5),
                     int(a * 255 + 0.5));
    }
  }
  return result;
}
} // namespace

// --- Gradient -------------------------------------------------------------------------------

Gradient::Gradient(QList<QColor> colors, QList<double> locations)
    : colors_(std::move(colors)), locations_(std::move(locations)) {}

// Two stops, start at 0 and end at 1.
Gradient Gradient::between(QColor start, QColor end) { return Gradient({start, end}, {0.0, 1.0}); }

QColor blendedColor(const QColor& a, const QColor& b, double fraction) {
  const QColor x = a.toRgb(), y = b.toRgb();
  auto mix = [fraction](double p, double q) { return p + (q - p) * fraction; };
  return QColor::fromRgbF(float(mix(x.redF(), y.redF())), float(mix(x.greenF(), y.greenF())),
                          float(mix(x.blueF(), y.blueF())), float(mix(x.alphaF(), y.alphaF())));
}

// --- Layers -----------------------------------------------------------------------------------

struct GraphicsContext::Layer {
  // Covers the whole device of the painter below, in device pixels.
  QImage image;
  std::unique_ptr<QPainter> painter;
  std::optional<Shadow> shadow;
  double alpha = 1.0;

  // Copies the transform, render hints and clip, so shapes land in the layer where they would have
  // on `over`.
  Layer(QPainter* over, std::optional<Shadow> castShadow) : shadow(std::move(castShadow)) {
    QPaintDevice* device = over->device();
    const qreal ratio = device->devicePixelRatioF();
    image = QImage(int(std::ceil(device->width() * ratio)),
                   int(std::ceil(device->height() * ratio)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    // Opacity is applied once, when composing, rather than to each shape inside.
    alpha = over->opacity();
    painter = std::make_unique<QPainter>(&image);
    painter->setRenderHints(over->renderHints());
    painter->setTransform(over->transform());
    if (over->hasClipping())
      painter->setClipPath(over->clipPath());
  }

  // Puts the layer down on `target`, with its shadow first.
  void compose(QPainter* target) {
    // The painter must end before the image is read.
    painter->end();
    target->save();
    // The image is already in device pixels with its ratio set, so it goes at the origin
    // untransformed.
    target->resetTransform();
    target->setOpacity(alpha);
    if (shadow) {
      const QImage cast = shadowImage(image, *shadow);
      // The y offset is negated because the transform is reset to y-down: a positive y offset
      // moves the shadow up.
      target->drawImage(QPointF(shadow->offset.x(), -shadow->offset.y()), cast);
    }
    target->drawImage(QPointF(0, 0), image);
    target->restore();
  }
};

// --- Context ----------------------------------------------------------------------------------

GraphicsContext::GraphicsContext(QPainter* painter, double height)
    : painter_(painter), height_(height) {
  // Matched by the restore in the destructor.
  painter_->save();
  painter_->setRenderHint(QPainter::Antialiasing, true);
  painter_->setRenderHint(QPainter::TextAntialiasing, true);
  painter_->setRenderHint(QPainter::SmoothPixmapTransform, true);
  // Flips the y axis: (0, 0) maps to (0, height) and y grows upwards.
  painter_->translate(0, height);
  painter_->scale(1, -1);
  // Base state with no shadow. restoreState never pops it.
  states_.push_back(State{});
}

GraphicsContext::~GraphicsContext() {
  // Composites any layers still open before the painter is restored.
  while (!layers_.empty())
    endTransparencyLayer();
  painter_->restore();
}

GraphicsContext* GraphicsContext::current() { return currentContext; }

GraphicsContext::Scope::Scope(GraphicsContext& context) : previous_(currentContext) {
  currentContext = &context;
}

GraphicsContext::Scope::~Scope() { currentContext = previous_; }

QPainter* GraphicsContext::painter() const { return activePainter(); }

QPainter* GraphicsContext::activePainter() const {
  return layers_.empty() ? painter_ : layers_.back()->painter.get();
}

void GraphicsContext::saveState() {
  // Painter and shadow state are saved together, and restoreState pops both.
  activePainter()->save();
  states_.push_back(states_.back());
}

void GraphicsContext::restoreState() {
  // An unmatched restore is ignored, keeping the base state.
  if (states_.size() <= 1)
    return;
  activePainter()->restore();
  states_.pop_back();
}

void GraphicsContext::translate(double dx, double dy) { activePainter()->translate(dx, dy); }

void GraphicsContext::scale(double sx, double sy) { activePainter()->scale(sx, sy); }

void GraphicsContext::rotate(double degrees) { activePainter()->rotate(degrees); }

void GraphicsContext::clip(const BezierPath& path) {
  // Intersects with the existing clip, so clips only ever narrow until a restore.
  activePainter()->setClipPath(path.painterPath(), Qt::IntersectClip);
}

void GraphicsContext::clipToRect(const QRectF& rect) {
  // Normalized so a rectangle with negative width or height still clips its area.
  activePainter()->setClipRect(rect.normalized(), Qt::IntersectClip);
}

void GraphicsContext::setAlpha(double alpha) { activePainter()->setOpacity(alpha); }

void GraphicsContext::setCompositionMode(QPainter::CompositionMode mode) {
  activePainter()->setCompositionMode(mode);
}

// The shadow is kept in states_, not in the painter, so saveState and restoreState scope it.
void GraphicsContext::setShadow(const Shadow& shadow) { states_.back().shadow = shadow; }

void GraphicsContext::clearShadow() { states_.back().shadow.reset(); }

void GraphicsContext::beginTransparencyLayer() {
  QPainter* over = activePainter();
  // The layer takes the current shadow and casts it for all its content together when it ends.
  layers_.push_back(std::make_unique<Layer>(over, states_.back().shadow));
  // Inside the layer shapes cast no shadow of their own.
  states_.push_back(State{});
}

void GraphicsContext::endTransparencyLayer() {
  if (layers_.empty())
    return;
  // Pops the state pushed by beginTransparencyLayer, then composites onto whichever painter is now
  // active.
  states_.pop_back();
  std::unique_ptr<Layer> layer = std::move(layers_.back());
  layers_.pop_back();
  layer->compose(activePainter());
}

// Without a shadow, paints directly. With one, each shape gets its own device-sized layer, blurred
// and composited at once.
template <typename Paint> void GraphicsContext::paintWithShadow(Paint paint) {
  if (!states_.back().shadow) {
    paint(activePainter());
    return;
  }
  Layer layer(activePainter(), states_.back().shadow);
  paint(layer.painter.get());
  layer.compose(activePainter());
}

void GraphicsContext::fill(const BezierPath& path, const QColor& color) {
  paintWithShadow([&](QPainter* p) { p->fillPath(path.painterPath(), color); });
}

void GraphicsContext::fillRect(const QRectF& rect, const QColor& color) {
  fill(BezierPath::rect(rect), color);
}

void GraphicsContext::stroke(const BezierPath& path, const QColor& color, double lineWidth,
                             Qt::PenCapStyle cap, Qt::PenJoinStyle join) {
  QPen pen(color, lineWidth, Qt::SolidLine, cap, join);
  paintWithShadow([&](QPainter* p) { p->strokePath(path.painterPath(), pen); });
}

void GraphicsContext::strokePath(const BezierPath& path, const QColor& color, Qt::PenCapStyle cap) {
  // Width, join and miter limit come from the path itself.
  QPen pen(color, path.lineWidth(), Qt::SolidLine, cap, path.lineJoinStyle());
  pen.setMiterLimit(path.penMiterLimit());
  paintWithShadow([&](QPainter* p) { p->strokePath(path.painterPath(), pen); });
}

void GraphicsContext::drawLinearGradient(const Gradient& gradient, const BezierPath& path,
                                         double angle) {
  const QRectF b = path.bounds();
  const double radians = angle * M_PI / 180.0;
  const QPointF direction(std::cos(radians), std::sin(radians));
  // Projects the half-extents onto the direction so the gradient spans the bounds. At angle 0 and
  // width 100, half is 50 and the axis runs from the left edge to the right. Angle 90 runs bottom
  // to top in y-up units.
  const double half =
      std::fabs(b.width() / 2 * direction.x()) + std::fabs(b.height() / 2 * direction.y());
  QLinearGradient linear(b.center() - direction * half, b.center() + direction * half);
  // QGradient keeps one colour per location: a second colour at the same
  // location goes just after it, so both sides of the step stay.
  double previous = -1.0;
  for (qsizetype i = 0; i < gradient.colors().size(); ++i) {
    // A colour without a location gets 0 from value().
    double location = std::clamp(gradient.locations().value(i), 0.0, 1.0);
    if (location <= previous)
      location = std::min(1.0, previous + 1e-9);
    linear.setColorAt(location, gradient.colors()[i]);
    previous = location;
  }
  paintWithShadow([&](QPainter* p) { p->fillPath(path.painterPath(), QBrush(linear)); });
}

void GraphicsContext::drawImage(const QImage& image, const QRectF& rect) {
  paintWithShadow([&](QPainter* p) {
    p->save();
    // Undoes the flip within the rectangle so the image is drawn upright, its top at the
    // rectangle's top in y-up units.
    p->translate(rect.left(), rect.bottom());
    p->scale(1, -1);
    p->drawImage(QRectF(0, 0, rect.width(), rect.height()), image);
    p->restore();
  });
}

void GraphicsContext::drawText(const QString& text, const QRectF& rect, const QFont& font,
                               const QColor& color, Qt::Alignment alignment) {
  paintWithShadow([&](QPainter* p) {
    p->save();
    // Text runs downwards from the rectangle's top edge, upright.
    p->translate(rect.left(), rect.bottom());
    p->scale(1, -1);
    p->setFont(font);
    p->setPen(color);
    // AlignTop is always added, so the vertical alignment passed in has no effect.
    p->drawText(QRectF(0, 0, rect.width(), rect.height()),
                int(alignment | Qt::AlignTop) | Qt::TextWordWrap, text);
    p->restore();
  });
}

QSizeF GraphicsContext::measureText(const QString& text, const QFont& font, double width) {
  const QFontMetricsF metrics(font);
  // A tall rectangle leaves the height free, so only the width wraps the text.
  return metrics
      .boundingRect(QRectF(0, 0, width, 1.0e6), int(Qt::AlignLeft | Qt::TextWordWrap), text)
      .size();
}

QString GraphicsContext::textFittingHeight(const QString& text, const QFont& font, double width,
                                           double height) {
  const auto fits = [&](const QString& candidate) {
    return measureText(candidate, font, width).height() <= height;
  };
  if (fits(text))
    return text;
  const QChar ellipsis(0x2026);
  const auto cut = [&](qsizetype length) {
    // Never half of a pair of surrogates, nor blanks before the ellipsis.
    if (length > 0 && length < text.size() && text.at(length).isLowSurrogate())
      --length;
    return QStringView(text).left(length).trimmed().toString() + ellipsis;
  };
  // If even the ellipsis alone does not fit, the full text is returned unchanged.
  if (!fits(cut(0)))
    return text;
  // The longest beginning that fits, by halving: a longer one never needs
  // fewer lines.
  qsizetype fitting = 0;
  qsizetype tooLong = text.size();
  // Throughout, cut(fitting) fits and tooLong is either a length that does not fit or the full
  // text, which does not. A length of 10 tries 5, then 2 or 7, and so on.
  while (tooLong - fitting > 1) {
    const qsizetype middle = fitting + (tooLong - fitting) / 2;
    if (fits(cut(middle)))
      fitting = middle;
    else
      tooLong = middle;
  }
  return cut(fitting);
}

QRectF GraphicsContext::deviceRect(const QRectF& rect) const {
  // Converts a y-up rectangle to top-left device coordinates: y 10 and height 20 in a height of
  // 100 give a top of 70.
  return QRectF(rect.x(), height_ - rect.y() - rect.height(), rect.width(), rect.height());
}

} // namespace kr
