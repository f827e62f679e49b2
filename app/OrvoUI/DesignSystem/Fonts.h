#pragma once
// The app's typefaces, embedded in the program so that every machine draws
// the same text: Inter for the interface, JetBrains Mono for monospaced text
// and the Material Icons font for the icon glyphs.

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QFont>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QJSEngine;
class QQmlEngine;

namespace OrvoUI::DesignSystem {

class Fonts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString sans READ sans CONSTANT)
    Q_PROPERTY(QString mono READ mono CONSTANT)
    Q_PROPERTY(QString icons READ icons CONSTANT)

  public:
    // Registers the embedded fonts with the running QGuiApplication (once a
    // process) and makes the sans family its default font. Main thread.
    static void install();
    // Begins install()'s registration on a thread of its own, which
    // install() then waits for: reading the system's font configuration,
    // the embedded fonts' tables and the system's font list take the main
    // thread about 50 million instructions, which a launch spends meanwhile
    // building its model. Between the two the main thread must lay out no
    // text: a font it looked up before the embedded ones were registered
    // would stay a stand-in in its font cache. Once a process, after the
    // QGuiApplication is made; after install() it begins nothing.
    static void startInstalling();
    // Makes this thread's font engines for `fonts` and measures with each
    // the letters and digits most text is made of, as laying out the first
    // text in them would. Font engines are kept per thread and making one
    // asks the font configuration for its rendering, so a launch does this
    // on the main thread while the QML engine's loading thread compiles,
    // ahead of the first frame. `between` runs after each font, for work
    // that waits on this thread meanwhile. After install().
    static void prepare(const QList<QFont>& fonts, const std::function<void()>& between = {});
    static Fonts* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    static QString sans() { return QStringLiteral("Inter"); }
    static QString mono() { return QStringLiteral("JetBrains Mono"); }
    static QString icons() { return QStringLiteral("Material Icons"); }
    // Points of the design are pixels here; QFont takes fractional sizes
    // only in typographic points.
    static qreal pointsForPixels(qreal pixels);
    // The icon font's file, for drawing its glyphs at fractional sizes.
    static const QByteArray& iconFontData();
    // Whether the interface family, with the fallbacks the system gives it
    // for each script, draws every letter of `text` rather than an empty
    // box. Worked out once per text and kept for the process, since fonts
    // installed meanwhile reach a running program only in part. True in a
    // process without a QGuiApplication, which draws nothing. Main thread.
    static bool draws(const QString& text);
};

}  // namespace OrvoUI::DesignSystem
