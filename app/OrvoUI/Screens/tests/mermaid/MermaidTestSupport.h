#pragma once
// Drives a renderer in the real web engine on a manual executor: outputs are
// recorded, the engine's events and the executor's queue are pumped until a
// condition holds (within a generous limit that only trips on a hang), and a
// stub library stands in for Mermaid, answering by the source's text.

#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoUI/Screens/WebEngine/MermaidWebRenderer.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <string>
#include <vector>

namespace OrvoUI::Screens::webtesting {

// By source:
//   "box"            a 100 x 50 drawing
//   "wide"           3000 x 100
//   "flat"           0 x 50
//   "theme"          100 wide for "dark", 200 for any other theme, 50 high
//   "echo:…"         as wide as the whole source in UTF-16 units, 40 high
//   "error"          rejects with a 300-character first line and a second line
//   "short error"    rejects with "Parse error on line 2" and a second line
//   "never"          never settles
//   "try:<js>"       runs <js> (an attempt to reach outside), then draws 100 x 50
inline QByteArray stubLibrary() {
    return QByteArrayLiteral(R"JS(
window.mermaid = (function () {
  var options = null;
  function svg(w, h) {
    return '<svg xmlns="http://www.w3.org/2000/svg" width="' + w + '" height="' + h +
      '" style="display:block"><rect width="' + w + '" height="' + h + '" fill="#3366cc"/></svg>';
  }
  return {
    initialize: function (o) { options = o; },
    render: async function (id, text) {
      if (text === 'box') return { svg: svg(100, 50) };
      if (text === 'wide') return { svg: svg(3000, 100) };
      if (text === 'flat') return { svg: svg(0, 50) };
      if (text === 'theme') return { svg: svg(options.theme === 'dark' ? 100 : 200, 50) };
      if (text.indexOf('echo:') === 0) return { svg: svg(text.length, 40) };
      if (text === 'error') throw new Error('E'.repeat(300) + '\nsecond line');
      if (text === 'short error') throw new Error('Parse error on line 2\nExpecting NODE');
      if (text === 'never') return new Promise(function () {});
      if (text.indexOf('try:') === 0) {
        (0, eval)(text.slice(4));
        await new Promise(function (r) { setTimeout(r, 200); });
        return { svg: svg(100, 50) };
      }
      throw new Error('unknown stub source');
    }
  };
})();
)JS");
}

struct Recorder {
    std::vector<MermaidRenderOutput> outputs;
    MermaidRenderer::Output handler() {
        return [this](const MermaidRenderOutput& output) { outputs.push_back(output); };
    }
    bool hasFinal() const {
        return !outputs.empty() && outputs.back().kind != MermaidRenderOutput::Kind::rendering;
    }
};

// Processes the engine's events and runs the executor's queue until `done`
// holds; false after `limitMs` of real time (a hang).
inline bool pumpUntil(OrvoRuntime::ManualMainExecutor& executor, const std::function<bool()>& done,
                      int limitMs = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        executor.runQueued();
    }
    return true;
}

// Lets the engine run for `ms` of real time: for checking that something
// does not happen.
inline void pumpFor(OrvoRuntime::ManualMainExecutor& executor, int ms) {
    QElapsedTimer clock;
    clock.start();
    pumpUntil(
        executor, [&] { return clock.elapsed() >= ms; }, ms + 1000);
}

// Runs `script` in the renderer's page and returns its result as text.
inline QString evaluate(OrvoRuntime::ManualMainExecutor& executor, MermaidWebRenderer& renderer,
                        const QString& script) {
    bool done = false;
    QString result;
    renderer.view().page()->runJavaScript(script, [&](const QVariant& value) {
        result = value.toString();
        done = true;
    });
    EXPECT_TRUE(pumpUntil(executor, [&] { return done; }));
    return result;
}

// Waits until the renderer's page for its latest request has loaded.
inline bool waitForPage(OrvoRuntime::ManualMainExecutor& executor, MermaidWebRenderer& renderer) {
    const QString probe = QStringLiteral(
                              "(function () { var s = document.querySelector('script[nonce]');"
                              " return !!s && s.textContent.indexOf('var request = %1;') >= 0 &&"
                              " document.readyState === 'complete'; })()")
                              .arg(renderer.pageLoads());
    for (int i = 0; i < 300; ++i) {
        if (evaluate(executor, renderer, probe) == QStringLiteral("true")) return true;
        pumpFor(executor, 20);
    }
    return false;
}

}  // namespace OrvoUI::Screens::webtesting
