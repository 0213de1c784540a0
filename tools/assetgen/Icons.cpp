// Glyph icons, the switch buttons of the start screen, medals, challenge badges and the small
// coloured emblems (crown, star, heart, gem).
#include "Assets.h"
#include "Colour.h"
#include "Shapes.h"

namespace assetgen {

namespace {

// ---- glyphs in the unit square, y down --------------------------------------------------

Sd Speaker() {
  // Polygons are lists of x, y pairs. Both waves are centred on the cone's right edge at x = -0.02
  // and spread around angle 0, which points right.
  Sd body =
      Grow(Poly({-0.74f, -0.22f, -0.4f, -0.22f, -0.02f, -0.58f, -0.02f, 0.58f, -0.4f, 0.22f, -0.74f, 0.22f}),
           0.06f);
  return Union(body, Union(Arc(-0.02f, 0, 0.38f, 0.085f, -45, 45), Arc(-0.02f, 0, 0.66f, 0.085f, -48, 48)));
}

Sd Phone() {
  Sd shell = Cut(RBox(0, 0, 0.34f, 0.62f, 0.13f), RBox(0, -0.05f, 0.22f, 0.43f, 0.04f));
  // The shake lines come in mirrored pairs: -28..28 degrees on the right matches 152..208 on the
  // left, which is the same span around 180. Change both sides together.
  Sd lines = Union(Union(Arc(0, 0, 0.6f, 0.07f, -28, 28), Arc(0, 0, 0.6f, 0.07f, 152, 208)),
                   Union(Arc(0, 0, 0.84f, 0.07f, -22, 22), Arc(0, 0, 0.84f, 0.07f, 158, 202)));
  return Union(Union(shell, Disc(0, 0.5f, 0.055f)), lines);
}

// The "off" state: a slash with a clear gap around it.
Sd Slashed(Sd g) {
  // The slash is added after the cut, otherwise the cut would remove it too. The stroke taken out
  // is wider (0.21 against 0.09) and longer than the slash, which makes the gap.
  Sd slash = Seg(-0.72f, -0.72f, 0.72f, 0.72f, 0.09f);
  return Union(Cut(g, Seg(-0.9f, -0.9f, 0.9f, 0.9f, 0.21f)), slash);
}

Sd Cross() {
  return Union(Seg(-0.52f, -0.52f, 0.52f, 0.52f, 0.15f), Seg(-0.52f, 0.52f, 0.52f, -0.52f, 0.15f));
}
Sd PauseBars() {
  return Union(RBox(-0.3f, 0, 0.14f, 0.56f, 0.07f), RBox(0.3f, 0, 0.14f, 0.56f, 0.07f));
}
Sd PlayTriangle() {
  // The corners look shifted to the right, but their average x is about -0.03, so the triangle's
  // weight sits in the middle of the button.
  return Grow(Poly({-0.34f, -0.54f, 0.6f, 0, -0.34f, 0.54f}), 0.08f);
}

Sd House() {
  Sd roof = Grow(Poly({-0.84f, -0.04f, 0, -0.78f, 0.84f, -0.04f}), 0.05f);
  Sd chimney = RBox(0.5f, -0.5f, 0.1f, 0.2f, 0.02f);
  Sd body = RBox(0, 0.36f, 0.56f, 0.4f, 0.06f);
  // The door is cut last, through the joined shape. It reaches down to 0.84 while the body ends at
  // 0.76, so the doorway is open at the bottom.
  return Cut(Union(Union(roof, chimney), body), RBox(0, 0.58f, 0.15f, 0.26f, 0.05f));
}

Sd Retry() {
  // Arc clockwise from -40 to 230 degrees; the head at the -40 end points back into the gap.
  const float cx = 0, cy = 0.06f, r = 0.55f;
  // The angle gives a point on the circle, about (0.42, -0.29). From there (dx, dy) runs along the
  // circle and (nx, ny) away from its centre. The small step back along the tangent moves the
  // head's base towards the arc; the tip then lies 0.34 ahead of that base.
  const float a = -40 * 3.14159265f / 180;
  float px = cx + r * std::cos(a), py = cy + r * std::sin(a);
  float dx = std::sin(a), dy = -std::cos(a);  // counter-clockwise tangent
  float nx = std::cos(a), ny = std::sin(a);
  px -= dx * 0.06f, py -= dy * 0.06f;
  Sd head = Poly(
      {px + dx * 0.34f, py + dy * 0.34f, px + nx * 0.28f, py + ny * 0.28f, px - nx * 0.28f, py - ny * 0.28f});
  return Union(Arc(cx, cy, r, 0.14f, -30, 232), head);
}

Sd Share() {
  Sd dots = Union(Union(Disc(0.46f, -0.54f, 0.21f), Disc(-0.48f, 0, 0.21f)), Disc(0.46f, 0.54f, 0.21f));
  // The links run from disc centre to disc centre, so their ends are hidden inside the dots and no
  // gap can show.
  return Union(dots, Union(Seg(-0.48f, 0, 0.46f, -0.54f, 0.08f), Seg(-0.48f, 0, 0.46f, 0.54f, 0.08f)));
}

Sd Calendar() {
  Sd frame = Cut(RBox(0, 0.1f, 0.78f, 0.68f, 0.14f), RBox(0, 0.24f, 0.62f, 0.4f, 0.04f));
  Sd rings = Union(RBox(-0.38f, -0.66f, 0.085f, 0.18f, 0.07f), RBox(0.38f, -0.66f, 0.085f, 0.18f, 0.07f));
  Sd g = Union(frame, Cut(rings, RBox(0, -0.66f, 0.9f, 0.04f, 0)));
  // The day cells are added after the frame was hollowed out, so they stay solid inside the
  // opening. Rows at 0.08 and 0.4 fit the opening, which spans -0.16 to 0.64.
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 3; ++col)
      g = Union(g, RBox(-0.36f + col * 0.36f, 0.08f + row * 0.32f, 0.1f, 0.1f, 0.03f));
  return g;
}

Sd Video() {
  Sd body = Cut(RBox(-0.2f, 0, 0.58f, 0.46f, 0.12f), Poly({-0.38f, -0.22f, 0.04f, 0, -0.38f, 0.22f}));
  // The lens starts at x = 0.34, slightly inside the body's right edge at 0.38, so the two parts
  // join without a seam.
  return Union(body, Grow(Poly({0.34f, -0.1f, 0.84f, -0.4f, 0.84f, 0.4f, 0.34f, 0.1f}), 0.04f));
}

Sd Lock() {
  // With y growing downward, 180..360 degrees is the upper half of the circle. The straight legs
  // continue from its ends to y = 0.05, below the body's top edge at -0.08, so shackle and body
  // overlap.
  Sd shackle = Union(Arc(0, -0.24f, 0.34f, 0.11f, 180, 360), Union(Seg(-0.34f, -0.24f, -0.34f, 0.05f, 0.11f),
                                                                   Seg(0.34f, -0.24f, 0.34f, 0.05f, 0.11f)));
  Sd body = RBox(0, 0.34f, 0.6f, 0.42f, 0.1f);
  Sd hole = Union(Disc(0, 0.26f, 0.11f), Poly({-0.055f, 0.28f, 0.055f, 0.28f, 0.1f, 0.56f, -0.1f, 0.56f}));
  return Union(shackle, Cut(body, hole));
}

Sd Chevron(bool right) {
  // Mirrors the x coordinates. For the right arrow s is -1 and the tip moves from -0.3 to 0.3.
  float s = right ? -1.f : 1.f;
  return Union(Seg(0.22f * s, -0.6f, -0.3f * s, 0, 0.16f), Seg(-0.3f * s, 0, 0.22f * s, 0.6f, 0.16f));
}

Sd Mail() {
  Sd env = Cut(RBox(0, 0, 0.82f, 0.58f, 0.1f), RBox(0, 0, 0.67f, 0.43f, 0.03f));
  return Union(env, Union(Seg(-0.66f, -0.4f, 0, 0.1f, 0.09f), Seg(0, 0.1f, 0.66f, -0.4f, 0.09f)));
}

Sd Stopwatch() {
  Sd ring = Arc(0, 0.1f, 0.6f, 0.11f, 0, 360);
  Sd knob = Union(RBox(0, -0.72f, 0.16f, 0.08f, 0.04f), Seg(0, -0.66f, 0, -0.5f, 0.07f));
  Sd side = Seg(0.46f, -0.4f, 0.58f, -0.54f, 0.075f);
  // Both hands start at (0, 0.1), the centre of the ring; moving the ring means moving them too.
  Sd hands = Union(Seg(0, 0.1f, 0, -0.26f, 0.075f), Seg(0, 0.1f, 0.24f, 0.22f, 0.075f));
  return Union(Union(ring, knob), Union(side, hands));
}

Sd CheckMark() {
  return Union(Seg(-0.42f, 0.02f, -0.12f, 0.32f, 0.13f), Seg(-0.12f, 0.32f, 0.44f, -0.3f, 0.13f));
}

Sd CrownShape() {
  Sd body = Poly(
      {-0.78f, 0.42f, -0.9f, -0.42f, -0.42f, 0.02f, 0, -0.66f, 0.42f, 0.02f, 0.9f, -0.42f, 0.78f, 0.42f});
  Sd tips = Union(Union(Disc(-0.9f, -0.48f, 0.12f), Disc(0, -0.72f, 0.13f)), Disc(0.9f, -0.48f, 0.12f));
  return Union(Union(body, tips), RBox(0, 0.5f, 0.8f, 0.14f, 0.05f));
}

Sd HeartShape() {
  return Union(Union(Disc(-0.4f, -0.22f, 0.42f), Disc(0.4f, -0.22f, 0.42f)),
               Grow(Poly({-0.78f, -0.04f, 0.78f, -0.04f, 0, 0.78f}), 0.02f));
}

Sd GemShape() {
  return Poly({-0.86f, -0.26f, -0.5f, -0.66f, 0.5f, -0.66f, 0.86f, -0.26f, 0, 0.82f});
}

// ---- drawing helpers ----------------------------------------------------------------------

// White glyph with a soft shadow below it.
void GlyphWithShadow(Canvas& c, Sd g, float cx, float cy, float s, Rgba colour = {1, 1, 1, 1}) {
  // The shadow has to be drawn first so that the glyph covers it. Its offset grows with the glyph:
  // at s = 40 it lies 2.8 pixels lower.
  Solid(c, Place(g, cx, cy + s * 0.07f, s), {0, 0, 0, 0.22f}, 3);
  Solid(c, Place(g, cx, cy, s), colour);
}

Canvas IconCanvas(Sd g) {
  // At 40 pixels per unit the glyph square takes 80 of the 96 pixels. The centre is at 46 and not
  // 48, which leaves room for the shadow below.
  Canvas c(96, 96);
  GlyphWithShadow(c, g, 48, 46, 40);
  return c;
}

// A round raised button with a white glyph; the switches of the start and pause screens.
Canvas RoundGlyphButton(Rgba base, Sd glyph) {
  Canvas c(160, 160);
  // The box holds the circle's bounds, 80 - 72 = 8 and 80 + 72 = 152, so radius and box must
  // change together.
  DrawBevel(
      c, [](float x, float y) { return SdCircle(x, y, 80, 80, 72); }, {8, 8, 152, 152}, Bevel{base, 8});
  GlyphWithShadow(c, glyph, 80, 72, 44);
  return c;
}

// An outlined emblem: dark outline, paint inside, and a light sheen on the upper half.
void Emblem(Canvas& c, Sd shape, float cx, float cy, float s, Rgba outline,
            std::function<Rgba(float, float)> fill) {
  // Painted from back to front: shadow, outline, fill, sheen. The outline is the same shape grown
  // by 0.08, so at s = 56 about 4.5 pixels of it remain visible around the fill.
  Solid(c, Place(Grow(shape, 0.1f), cx, cy + s * 0.06f, s), {0, 0, 0, 0.25f}, 4);
  Solid(c, Place(Grow(shape, 0.08f), cx, cy, s), outline);
  Paint(c, Place(shape, cx, cy, s), fill);
  // The maximum of two distances is their intersection: the shape shrunk by 0.12, limited to the
  // part above y = -0.05. This works in glyph units, before Place scales it.
  Sd sheen = [shape](float x, float y) { return std::max(shape(x, y) + 0.12f, y + 0.05f); };
  Paint(c, Place(sheen, cx, cy, s), [=](float, float y) {
    // Here y is in canvas pixels. The sheen has alpha 0.07 at the centre line and rises to its
    // full 0.35 at 0.8 * s above it.
    return Rgba{1, 1, 1, 0.35f * std::clamp((cy - y) / s + 0.2f, 0.f, 1.f)};
  });
}

Canvas Medal(int kind) {
  Canvas c(200, 200);
  // Ribbon colours by side, left then right. The ribbons are drawn before the disc, which covers
  // their upper ends: they start at y = 100 and the disc reaches down to 154.
  const Rgba tails[2] = {Hex(0x3B6FE0), Hex(0xE0424F)};
  for (int side = 0; side < 2; ++side) {
    float s = side == 0 ? -1.f : 1.f;
    Sd tail =
        Poly({100 + s * 6, 100, 100 + s * 40, 100, 100 + s * 24, 192, 100 + s * 12, 176, 100 - s * 4, 186});
    // Sampling the shape at y - 2 moves it two pixels down, which makes the shadow without a
    // second polygon.
    Solid(
        c, [tail](float x, float y) { return tail(x, y - 2); }, {0, 0, 0, 0.25f}, 4);
    Paint(c, tail, VGrad(tails[side], Shade(tails[side], -0.12f), 100, 190));
  }
  const float cx = 100, cy = 86;
  Solid(c, Place(Disc(0, 0, 1), cx, cy + 4, 68), {0, 0, 0, 0.3f}, 6);
  Solid(c, Place(Disc(0, 0, 1), cx, cy, 68), Shade(Metal(kind, 0.7f), -0.25f));
  // Runs the metal ramp from 0 at the rim's top to 1 at its bottom. The inner disc below runs it
  // the other way round, so its face looks sunk into the rim.
  Paint(c, Place(Disc(0, 0, 1), cx, cy, 64),
        [=](float, float y) { return Metal(kind, (y - (cy - 64)) / 128); });
  Paint(c, Place(Disc(0, 0, 1), cx, cy, 49),
        [=](float, float y) { return Metal(kind, 1 - (y - (cy - 49)) / 98); });
  Solid(c, Place(Star(0, 0.04f, 0.9f, 0.4f, 5), cx, cy + 2, 34), Shade(Metal(kind, 0.7f), -0.2f));
  // The factor 0.6 keeps the star on the first part of the ramp, and the darker copy two pixels
  // lower sets it off from the face.
  Paint(c, Place(Star(0, 0.04f, 0.9f, 0.4f, 5), cx, cy, 34),
        [=](float, float y) { return Metal(kind, (y - (cy - 34)) / 68 * 0.6f); });
  return c;
}

Canvas Badge(Rgba base) {
  Canvas c(180, 180);
  DrawBevel(
      c, [](float x, float y) { return SdRoundBox(x, y, 90, 90, 82, 82, 34); }, {8, 8, 172, 172},
      Bevel{base, 10});
  return c;
}

Canvas DevilBadge() {
  Canvas c = Badge(Hex(0x6A3CC8));
  const float cx = 90, cy = 80, s = 60;
  Rgba horn = Hex(0x2A0A3A);
  // The horns come before the head, so the head and its shadow cover their bases. The head's top
  // is at 0.12 - 0.66 = -0.54, above the horns' lowest points at -0.3.
  Solid(c, Place(Grow(Poly({-0.5f, -0.3f, -0.78f, -0.92f, -0.16f, -0.52f}), 0.05f), cx, cy, s), horn);
  Solid(c, Place(Grow(Poly({0.5f, -0.3f, 0.78f, -0.92f, 0.16f, -0.52f}), 0.05f), cx, cy, s), horn);
  Solid(c, Place(Disc(0, 0.12f, 0.66f), cx, cy + 3, s), {0, 0, 0, 0.25f}, 3);
  Paint(c, Place(Disc(0, 0.12f, 0.66f), cx, cy, s),
        VGrad(Hex(0xFF6B5E), Hex(0xD42A3A), cy - s * 0.5f, cy + s * 0.8f));
  Rgba ink = Hex(0x3A0A14);
  // Eyes and fangs are mirrored by the sign of x. The mouth's 25..155 degrees lie on the lower
  // half of the circle because y grows downward, and the fangs are painted last, over the mouth
  // line.
  Solid(c, Place(Poly({-0.46f, -0.06f, -0.1f, 0.08f, -0.36f, 0.2f}), cx, cy, s), ink);
  Solid(c, Place(Poly({0.46f, -0.06f, 0.1f, 0.08f, 0.36f, 0.2f}), cx, cy, s), ink);
  Solid(c, Place(Arc(0, 0.2f, 0.32f, 0.07f, 25, 155), cx, cy, s), ink);
  Solid(c, Place(Poly({-0.2f, 0.44f, -0.1f, 0.46f, -0.15f, 0.6f}), cx, cy, s), {1, 1, 1, 1});
  Solid(c, Place(Poly({0.2f, 0.44f, 0.1f, 0.46f, 0.15f, 0.6f}), cx, cy, s), {1, 1, 1, 1});
  return c;
}

Canvas TwoLinesBadge() {
  Canvas c = Badge(Hex(0xFF8A2A));
  const float cx = 90, cy = 82, s = 62;
  // A huge distance everywhere is an empty shape. Union with it leaves the other shape unchanged,
  // so the loop needs no special first step.
  Sd blocks = [](float, float) { return 1e9f; };
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 3; ++col)
      blocks = Union(blocks, RBox(-0.6f + col * 0.38f, 0.14f + row * 0.4f, 0.16f, 0.16f, 0.05f));
  Sd arrow = Union(RBox(0.62f, 0.3f, 0.1f, 0.36f, 0.03f),
                   Grow(Poly({0.34f, -0.06f, 0.62f, -0.46f, 0.9f, -0.06f}), 0.03f));
  GlyphWithShadow(c, Union(blocks, arrow), cx, cy, s);
  return c;
}

Canvas StopwatchBadge() {
  Canvas c = Badge(Hex(0x2F8CFF));
  GlyphWithShadow(c, Stopwatch(), 90, 80, 62);
  return c;
}

Canvas Crown(bool filled) {
  Canvas c(160, 128);
  if (filled) {
    Emblem(c, CrownShape(), 80, 70, 66, Hex(0x8A5A0A),
           [](float, float y) { return Metal(2, (y - 24) / 86); });
    // The jewels sit on the crown's band: y = 103 is 70 + 0.5 * 66, the band's centre at this
    // scale. They need moving when the emblem's position or size changes.
    Solid(c, Place(Disc(0, 0, 1), 80, 103, 8), Hex(0xE0424F));
    Solid(c, Place(Disc(0, 0, 1), 50, 103, 6), Hex(0x3BA7F0));
    Solid(c, Place(Disc(0, 0, 1), 110, 103, 6), Hex(0x3BA7F0));
  } else {
    // The empty crown skips Emblem and uses two translucent flat layers, so whatever lies behind
    // it shows through and it has no sheen or shadow.
    Solid(c, Place(Grow(CrownShape(), 0.08f), 80, 70, 66), Hex(0x8A93A8, 0.9f));
    Solid(c, Place(CrownShape(), 80, 70, 66), Hex(0xC9CFDB, 0.55f));
  }
  return c;
}

Canvas HelpIcon(Fonts& fonts) {
  Canvas c(96, 96);
  Canvas q = fonts.Render("?", 72);
  // One rendered glyph serves as the mask for both passes, first dark and then white three pixels
  // higher. The colour comes from the lambdas.
  DrawMask(c, q, 48, 50, [](float, float) { return Rgba{0, 0, 0, 0.22f}; });
  DrawMask(c, q, 48, 47, [](float, float) { return Rgba{1, 1, 1, 1}; });
  return c;
}

Canvas StarIcon() {
  Canvas c(128, 128);
  Emblem(c, Grow(Star(0, 0.06f, 0.86f, 0.4f, 5), 0.06f), 64, 64, 56, Hex(0x8A5A0A),
         [](float, float y) { return Metal(2, (y - 14) / 100); });
  return c;
}

Canvas HeartIcon() {
  Canvas c(128, 128);
  Emblem(c, HeartShape(), 64, 62, 54, Hex(0x8E1424), VGrad(Hex(0xFF6B7A), Hex(0xD91E3A), 30, 110));
  return c;
}

Canvas DiamondIcon() {
  Canvas c(128, 128);
  Emblem(c, GemShape(), 64, 62, 54, Hex(0x0F5A8C), VGrad(Hex(0x8FF0FF), Hex(0x1E9BE0), 26, 108));
  // The bright table facet reuses the upper four corners of GemShape, and the two lines run from
  // its lower edge towards the tip. These numbers must follow a change of the gem outline.
  Solid(c, Place(Poly({-0.5f, -0.66f, 0.5f, -0.66f, 0.86f, -0.26f, -0.86f, -0.26f}), 64, 62, 54),
        {1, 1, 1, 0.3f});
  Solid(c, Place(Seg(-0.28f, -0.26f, 0, 0.78f, 0.03f), 64, 62, 54), {1, 1, 1, 0.35f});
  Solid(c, Place(Seg(0.28f, -0.26f, 0, 0.78f, 0.03f), 64, 62, 54), {1, 1, 1, 0.35f});
  return c;
}

Canvas CheckBadge() {
  Canvas c(96, 96);
  Solid(c, Place(Disc(0, 0, 1), 48, 50, 42), {0, 0, 0, 0.25f}, 4);
  // The gradient's ends are the disc's own top and bottom: 47 - 42 = 5 and 47 + 42 = 89.
  Paint(c, Place(Disc(0, 0, 1), 48, 47, 42), VGrad(Hex(0x5BE08A), Hex(0x1FA653), 5, 89));
  Solid(c, Place(CheckMark(), 48, 47, 34), {1, 1, 1, 1});
  return c;
}

}  // namespace

// Queues one job per picture; nothing is drawn until RunJobs. The lambdas therefore copy colours,
// numbers and shapes, while `out` and `fonts` are held by reference and must outlive the run.
void MakeIcons(Output& out, Fonts& fonts) {
  const Rgba on = Hex(0x34C46A), off = Hex(0x9AA3B5);
  Later(out, "Sprite/StartPanel/Effect.png", [=] { return RoundGlyphButton(on, Speaker()); });
  Later(out, "Sprite/StartPanel/EffectStop.png", [=] { return RoundGlyphButton(off, Slashed(Speaker())); });
  Later(out, "Sprite/StartPanel/shake.png", [=] { return RoundGlyphButton(on, Phone()); });
  Later(out, "Sprite/StartPanel/shakeStop.png", [=] { return RoundGlyphButton(off, Slashed(Phone())); });

  // Medal counts from 0 and the file names from 1, so kind 2 is written as dc_metal3.png.
  for (int kind = 0; kind < 3; ++kind)
    Later(out, "Sprite/DailyChallenge/dc_metal" + std::to_string(kind + 1) + ".png",
          [=] { return Medal(kind); });
  Later(out, "Sprite/DailyChallenge/Select/dc_target_3min.png", [] { return StopwatchBadge(); });
  Later(out, "Sprite/DailyChallenge/Select/dc_target_devil.png", [] { return DevilBadge(); });
  Later(out, "Sprite/DailyChallenge/Select/dc_target_2lines.png", [] { return TwoLinesBadge(); });

  const std::pair<const char*, Sd> glyphs[] = {
      {"icon_close", Cross()},        {"icon_pause", PauseBars()},
      {"icon_play", PlayTriangle()},  {"icon_home", House()},
      {"icon_retry", Retry()},        {"icon_share", Share()},
      {"icon_calendar", Calendar()},  {"icon_video", Video()},
      {"icon_lock", Lock()},          {"icon_mail", Mail()},
      {"icon_sound", Speaker()},      {"icon_sound_off", Slashed(Speaker())},
      {"icon_vibrate", Phone()},      {"icon_vibrate_off", Slashed(Phone())},
      {"arrow_left", Chevron(false)}, {"arrow_right", Chevron(true)},
      {"icon_check", CheckMark()},    {"icon_timer", Stopwatch()},
  };
  for (const auto& [name, g] : glyphs)
    Later(out, std::string("Sprite/UI/") + name + ".png", [g = g] { return IconCanvas(g); });
  Later(out, "Sprite/UI/icon_help.png", [&fonts] { return HelpIcon(fonts); });

  Later(out, "Sprite/UI/crown.png", [] { return Crown(true); });
  Later(out, "Sprite/UI/crown_empty.png", [] { return Crown(false); });
  Later(out, "Sprite/UI/star.png", [] { return StarIcon(); });
  Later(out, "Sprite/UI/heart.png", [] { return HeartIcon(); });
  Later(out, "Sprite/UI/diamond.png", [] { return DiamondIcon(); });
  Later(out, "Sprite/UI/check.png", [] { return CheckBadge(); });
}

}  // namespace assetgen
