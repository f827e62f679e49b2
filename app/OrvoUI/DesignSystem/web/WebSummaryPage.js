 || (window.matchMedia && matchMedia('(prefers-reduced-motion: reduce)').matches);
  // Everything the page receives from outside (labels, quotes, facts, the
  // page's own attributes and text) reaches the document through
  // textContent, setAttribute or createTextNode only.
  const SVG = 'http://www.w3.org/2000/svg';
  const body = document.body;
  const page = document.getElementById('page');
  if (!page) return;
  const own = (o, k) => o !== null && typeof o === 'object' && Object.prototype.hasOwnProperty.call(o, k);

  function post(m) {
    try {
      const w = window.webkit;
      if (w && w.messageHandlers && w.messageHandlers.orvo) w.messageHandlers.orvo.postMessage(m);
    } catch (e) { /* a page without the app still works */ }
  }
  function mark(el) { el.setAttribute('data-gen', ''); return el; }
  function h(tag, cls, text, parent) {
    const el = mark(document.createElement(tag));
    if (cls) el.className = cls;
    if (text !== undefined && text !== null && text !== '') el.textContent = String(text);
    if (parent) parent.appendChild(el);
    return el;
  }
  function s(tag, attrs, parent, text) {
    const el = mark(document.createElementNS(SVG, tag));
    if (attrs) for (const k of Object.keys(attrs)) el.setAttribute(k, String(attrs[k]));
    if (text !== undefined && text !== null) el.textContent = String(text);
    if (parent) parent.appendChild(el);
    return el;
  }
  function spaced(u) { return u ? (/^[A-Za-z]/.test(u) ? ' ' + u : u) : ''; }
  function fmt(v) { return Number.isInteger(v) ? String(v) : String(Math.round(v * 10) / 10); }
  const SERIES = [2, 7, 6, 4, 5, 8, 1, 3];
  function color(k) { k = Math.max(0, Math.trunc(k) || 0); return 'var(--s' + SERIES[k % 8] + ')'; }
  function clip(t, n) { t = String(t); return t.length <= n ? t : t.slice(0, n - 1) + '\u2026'; }
  function two(n) { return (n < 10 ? '0' : '') + n; }
  function clock(sec) {
    const t = Math.max(0, Math.round(Number(sec) || 0));
    const hh = Math.floor(t / 3600), mm = Math.floor((t % 3600) / 60), ss = t % 60;
    return hh > 0 ? hh + ':' + two(mm) + ':' + two(ss) : mm + ':' + two(ss);
  }
  function generated(node) {
    for (let n = node; n && n !== document; n = n.parentNode) {
      if (n.nodeType === 1 && n.hasAttribute('data-gen')) return true;
    }
    return false;
  }
  function labelOf(id) { return own(labels, id) && typeof labels[id] === 'string' ? labels[id] : id; }
  function activate(node, fn) {
    node.addEventListener('click', (ev) => { ev.preventDefault(); fn(); });
    node.addEventListener('keydown', (ev) => {
      if (ev.key === 'Enter' || ev.key === ' ') { ev.preventDefault(); fn(); }
    });
  }

  // 1. Body classes.
  body.classList.add('js');
  if (reduce) body.classList.add('still');

  // 2. Tooltip.
  const tip = h('div', '', '', body);
  tip.id = 'tip';
  tip.setAttribute('role', 'tooltip');
  let tipTimer = 0, tipOwner = null, px = 0, py = 0;
  function placeTip() {
    const w = tip.offsetWidth, ht = tip.offsetHeight;
    const x = Math.min(window.innerWidth - w - 8, Math.max(8, px + 12));
    let y = py + 18;
    if (y + ht > window.innerHeight - 8) y = Math.max(8, py - ht - 12);
    tip.style.left = x + 'px';
    tip.style.top = y + 'px';
  }
  function tipOn(node, text, delay) {
    node.addEventListener('pointerenter', (ev) => {
      px = ev.clientX; py = ev.clientY;
      clearTimeout(tipTimer);
      const show = () => {
        const t = typeof text === 'function' ? text() : text;
        if (!t) return;
        tip.textContent = String(t);
        tip.classList.add('on');
        tipOwner = node;
        placeTip();
      };
      if (delay) tipTimer = setTimeout(show, delay); else show();
    });
    node.addEventListener('pointermove', (ev) => {
      px = ev.clientX; py = ev.clientY;
      if (tipOwner === node) placeTip();
    });
    node.addEventListener('pointerleave', () => {
      clearTimeout(tipTimer);
      if (tipOwner === node) { tip.classList.remove('on'); tipOwner = null; }
    });
  }

  // 3. Reveal.
  const observer = (!reduce && 'IntersectionObserver' in window)
    ? new IntersectionObserver((entries) => {
      for (const e of entries) {
        if (e.isIntersecting && e.intersectionRatio >= 0.2) {
          e.target.classList.add('in');
          observer.unobserve(e.target);
        }
      }
    }, { threshold: 0.2 })
    : null;
  function reveal(fig) { if (observer) observer.observe(fig); else fig.classList.add('in'); }

  // 4. Citations.
  for (const c of page.querySelectorAll('cite[data-line]')) {
    const id = c.getAttribute('data-line');
    const label = labelOf(id);
    c.textContent = label;
    c.setAttribute('role', 'link');
    c.tabIndex = 0;
    c.setAttribute('aria-label', 'Open line ' + label);
    activate(c, () => post({ kind: 'cite', line: id }));
    tipOn(c, () => (own(quotes, id) && typeof quotes[id] === 'string' ? quotes[id] : ''), 600);
  }

  // 5. Charts.
  function legend(parent, entries, total, unit) {
    const ul = h('ul', 'legend', '', parent);
    for (const e of entries) {
      const li = h('li', '', '', ul);
      h('span', 'sw', '', li).style.background = e.color;
      h('span', 'k', e.label, li);
      if (e.value === undefined) continue;
      let t = fmt(e.value) + unit;
      if (total && unit.trim() !== '%') t += '  \u00b7  ' + Math.round(Math.max(0, e.value) / total * 100) + '%';
      h('span', 'v', t, li);
    }
    return ul;
  }
  function track(parent, share, fillColor) {
    const tr = h('span', 'track', '', parent);
    const f = h('span', 'fill', '', tr);
    f.style.setProperty('--w', (share * 100) + '%');
    if (fillColor) f.style.background = fillColor;
    return tr;
  }
  function drawBar(box, items, unit) {
    const max = Math.max(1e-9, ...items.map((i) => i.v));
    for (const it of items) {
      const row = h('div', 'row', '', box);
      h('span', 'lab', it.label, row);
      track(row, Math.max(0, it.v) / max);
      h('span', 'val', fmt(it.v) + unit, row);
      tipOn(row, it.label + ': ' + fmt(it.v) + unit, 0);
    }
  }
  function drawStacked(box, items, unit) {
    let total = 0;
    for (const it of items) if (it.v > 0) total += it.v;
    if (!total) total = 1;
    const bar = h('div', 'stack', '', box);
    items.forEach((it, n) => {
      const seg = h('span', '', '', bar);
      seg.style.flexGrow = String(Math.max(0.0001, it.v));
      seg.style.background = color(n);
      tipOn(seg, it.label + ': ' + fmt(it.v) + unit, 0);
    });
    legend(box, items.map((it, n) => ({ label: it.label, value: it.v, color: color(n) })), total, unit);
  }
  function drawDonut(box, items, unit) {
    let total = 0;
    for (const it of items) if (it.v > 0) total += it.v;
    if (!total) total = 1;
    const svg = s('svg', { viewBox: '0 0 120 120' }, box);
    const C = 2 * Math.PI * 46;
    s('circle', { cx: 60, cy: 60, r: 46, fill: 'none', stroke: 'var(--border)', 'stroke-width': 14, opacity: 0.5 }, svg);
    let offset = 0, top = items[0];
    items.forEach((it, n) => {
      const share = Math.max(0, it.v) / total;
      const len = share * C;
      if (it.v > top.v) top = it;
      const seg = s('circle', {
        class: 'seg', cx: 60, cy: 60, r: 46, fill: 'none', stroke: color(n), 'stroke-width': 14,
        'stroke-dashoffset': (-offset).toFixed(2), transform: 'rotate(-90 60 60)'
      }, svg);
      seg.style.setProperty('--len', (len > 6 ? len - 2 : len).toFixed(2));
      tipOn(seg, it.label + ': ' + fmt(it.v) + unit + '  \u00b7  ' + Math.round(share * 100) + '%', 0);
      offset += len;
    });
    s('text', { x: 60, y: 62, 'text-anchor': 'middle', 'font-size': 18, 'font-weight': 700, class: 'pct' }, svg,
      Math.round(Math.max(0, top.v) / total * 100) + '%');
    s('text', { x: 60, y: 76, 'text-anchor': 'middle', 'font-size': 8, class: 'label' }, svg, clip(top.label, 18));
    legend(box, items.map((it, n) => ({ label: it.label, value: it.v, color: color(n) })), total, unit);
  }
  function drawGauge(box, items, unit) {
    const maxItem = items.find((i) => i.label.toLowerCase() === 'max');
    const max = maxItem ? maxItem.v : 100;
    const it = items.find((i) => i !== maxItem) || { v: 0, label: '' };
    const share = Math.min(1, Math.max(0, max ? it.v / max : 0)) || 0;
    const svg = s('svg', { viewBox: '0 0 120 76' }, box);
    const d = 'M10 62 A50 50 0 0 1 110 62';
    s('path', { d: d, fill: 'none', stroke: 'var(--border)', 'stroke-width': 12, 'stroke-linecap': 'round' }, svg);
    const arc = s('path', { class: 'arc', d: d, fill: 'none', stroke: 'var(--accent)', 'stroke-width': 12, 'stroke-linecap': 'round' }, svg);
    arc.style.setProperty('--len', (share * Math.PI * 50).toFixed(2));
    s('text', { x: 60, y: 58, 'text-anchor': 'middle', 'font-size': 20, 'font-weight': 700, class: 'value' }, svg, fmt(it.v) + unit);
    h('div', 'cap', clip(it.label, 24) + (maxItem ? ' \u00b7 of ' + fmt(max) + unit : ''), box);
  }
  function drawCompare(box, items, unit) {
    const groups = [], cats = [];
    for (const it of items) {
      if (!groups.includes(it.group)) groups.push(it.group);
      if (!cats.includes(it.label)) cats.push(it.label);
    }
    if (groups.length < 2 || groups.includes('')) { box.className = 'chart chart-bar'; drawBar(box, items, unit); return; }
    const max = Math.max(1e-9, ...items.map((i) => i.v));
    legend(box, groups.map((g, n) => ({ label: g, color: color(n) })), 0, unit).classList.add('groups');
    for (const cat of cats) {
      const row = h('div', 'row', '', box);
      h('span', 'lab', cat, row);
      const bars = h('div', 'bars', '', row);
      groups.forEach((g, n) => {
        const it = items.find((i) => i.label === cat && i.group === g);
        if (!it) return;
        const line = h('div', 'line', '', bars);
        track(line, Math.max(0, it.v) / max, color(n));
        h('span', 'val', fmt(it.v) + unit, line);
        tipOn(line, cat + ' \u00b7 ' + g + ': ' + fmt(it.v) + unit, 0);
      });
    }
  }
  function drawLine(box, items, unit) {
    const W = 560, H = 190, L = 40, R = 14, T = 10, B = 26;
    const groups = [], cats = [];
    for (const it of items) {
      if (!groups.includes(it.group)) groups.push(it.group);
      if (!cats.includes(it.label)) cats.push(it.label);
    }
    const peak = Math.max(1e-9, ...items.map((i) => i.v));
    const raw = peak / 4;
    const p = Math.pow(10, Math.floor(Math.log10(raw)));
    const step = [1, 2, 2.5, 5, 10].map((m) => m * p).find((v) => v >= raw * (1 - 1e-12)) || 10 * p;
    const steps = Math.min(4, Math.max(1, Math.ceil(peak / step - 1e-9)));
    const top = steps * step;
    const svg = s('svg', { viewBox: '0 0 ' + W + ' ' + H }, box);
    const y = (v) => T + (1 - v / top) * (H - T - B);
    const x = (i) => cats.length === 1 ? (L + W - R) / 2 : L + i * (W - L - R) / (cats.length - 1);
    for (let k = 0; k <= steps; k++) {
      const yy = y(k * step).toFixed(1);
      s('line', { x1: L, x2: W - R, y1: yy, y2: yy, stroke: 'var(--border)' }, svg);
      s('text', { x: L - 6, y: yy, dy: 3, 'text-anchor': 'end', 'font-size': 9, fill: 'var(--t3)', class: 'tick' }, svg, fmt(k * step));
    }
    const every = Math.ceil(cats.length / 7);
    cats.forEach((c, i) => {
      if (i % every !== 0 && i !== cats.length - 1) return;
      s('text', { x: x(i).toFixed(1), y: H - 8, 'text-anchor': 'middle', 'font-size': 9, fill: 'var(--t3)', class: 'cat' }, svg, clip(c, 12));
    });
    groups.forEach((g, n) => {
      const pts = [];
      cats.forEach((c, i) => {
        const it = items.find((v) => v.label === c && v.group === g);
        if (it) pts.push({ x: x(i), y: y(it.v), it: it });
      });
      if (!pts.length) return;
      s('path', {
        class: 'ln', fill: 'none', stroke: color(n), 'stroke-width': 2, 'stroke-linejoin': 'round', 'stroke-linecap': 'round',
        d: pts.map((q, i) => (i ? 'L' : 'M') + q.x.toFixed(1) + ' ' + q.y.toFixed(1)).join(' ')
      }, svg);
      for (const q of pts) {
        s('circle', { cx: q.x.toFixed(1), cy: q.y.toFixed(1), r: 3.5, fill: color(n), stroke: 'var(--surface)', 'stroke-width': 1.5 }, svg);
        const hit = s('circle', { cx: q.x.toFixed(1), cy: q.y.toFixed(1), r: 12, fill: 'transparent', class: 'hit' }, svg);
        tipOn(hit, q.it.label + (g ? ' \u00b7 ' + g : '') + ': ' + fmt(q.it.v) + unit, 0);
      }
    });
    if (groups.length > 1 && groups[0]) legend(box, groups.map((g, n) => ({ label: g, color: color(n) })), 0, unit);
  }
  const DRAW = { bar: drawBar, stacked: drawStacked, donut: drawDonut, gauge: drawGauge, compare: drawCompare, line: drawLine };
  for (const fig of page.querySelectorAll('figure[data-chart]')) {
    const kind = fig.getAttribute('data-chart') || '';
    const unit = spaced(fig.getAttribute('data-unit') || '');
    const items = [];
    for (const d of fig.querySelectorAll('data')) {
      const raw = (d.getAttribute('value') || '').trim();
      const v = raw === '' ? NaN : Number(raw);
      if (!Number.isFinite(v)) continue;
      const label = d.getAttribute('data-label');
      items.push({ v: v, label: label !== null ? label : d.textContent.trim(), group: d.getAttribute('data-group') || '' });
      if (items.length === 40) break;
    }
    if (!items.length) continue;
    const box = h('div', 'chart chart-' + kind);
    box.setAttribute('role', 'img');
    box.setAttribute('aria-label', items.map((i) => i.label + ' ' + fmt(i.v) + unit).join(', '));
    const cap = Array.prototype.find.call(fig.children, (c) => c.tagName === 'FIGCAPTION');
    if (cap) fig.insertBefore(box, cap); else fig.appendChild(box);
    (own(DRAW, kind) ? DRAW[kind] : drawBar)(box, items, unit);
    reveal(fig);
  }

  // 6. Tabs, debates, steppers.
  if (!EDITING) {
    for (const group of page.querySelectorAll('[data-tabs]')) {
      const panels = Array.prototype.filter.call(group.children, (c) => c.hasAttribute('data-tab'));
      if (panels.length < 2) continue;
      const bar = h('div', 'tabbar');
      bar.setAttribute('role', 'tablist');
      group.insertBefore(bar, group.firstChild);
      const buttons = [];
      const pick = (i, focus) => {
        buttons.forEach((b, k) => {
          b.setAttribute('aria-selected', k === i ? 'true' : 'false');
          b.tabIndex = k === i ? 0 : -1;
          panels[k].hidden = k !== i;
          panels[k].classList.toggle('shown', k === i);
        });
        if (focus) buttons[i].focus();
      };
      panels.forEach((panel, i) => {
        const b = h('button', 'tab', panel.getAttribute('data-tab'), bar);
        b.type = 'button';
        b.setAttribute('role', 'tab');
        panel.setAttribute('role', 'tabpanel');
        b.addEventListener('click', () => pick(i, false));
        b.addEventListener('keydown', (ev) => {
          if (ev.key === 'ArrowRight') { ev.preventDefault(); pick((i + 1) % panels.length, true); }
          if (ev.key === 'ArrowLeft') { ev.preventDefault(); pick((i + panels.length - 1) % panels.length, true); }
        });
        buttons.push(b);
      });
      pick(0, false);
    }
  }
  for (const debate of page.querySelectorAll('[data-debate]')) {
    for (const side of debate.children) {
      if (!side.hasAttribute('data-side')) continue;
      const kind = side.getAttribute('data-side');
      const who = h('div', 'who');
      side.insertBefore(who, side.firstChild);
      const badge = h('span', 'side side-' + kind, kind === 'for' ? '\u2713' : kind === 'against' ? '\u2715' : '\u2022', who);
      badge.setAttribute('aria-hidden', 'true');
      const name = side.getAttribute('data-who');
      if (name) h('b', '', name, who);
    }
  }
  if (!EDITING) {
    for (const list of page.querySelectorAll('[data-steps]')) {
      const steps = Array.prototype.filter.call(list.children, (c) => c.tagName === 'LI');
      if (steps.length < 2) continue;
      list.classList.add('stepper');
      const ctl = h('div', 'stepctl');
      list.after(ctl);
      const back = h('button', 'btn', 'Back', ctl);
      const next = h('button', 'btn primary', 'Next', ctl);
      const pos = h('span', 'pos', '', ctl);
      back.type = next.type = 'button';
      let cur = 0;
      const set = (i) => {
        cur = Math.max(0, Math.min(steps.length - 1, i));
        steps.forEach((li, k) => { li.classList.toggle('cur', k === cur); li.classList.toggle('past', k < cur); });
        back.disabled = cur === 0;
        next.disabled = cur === steps.length - 1;
        pos.textContent = (cur + 1) + ' / ' + steps.length;
      };
      back.addEventListener('click', () => set(cur - 1));
      next.addEventListener('click', () => set(cur + 1));
      steps.forEach((li, k) => li.addEventListener('click', (ev) => {
        if (ev.target.closest && ev.target.closest('cite')) return;
        set(k);
      }));
      set(0);
    }
  }

  // 7. Diagrams.
  const diagrams = new Map();
  window.orvoDiagram = function (id, url, width) {
    const d = diagrams.get(id);
    if (!d) return;
    d.box.textContent = '';
    if (!url || typeof url !== 'string') {
      d.pre.classList.remove('diagram-src');
      d.box.remove();
      diagrams.delete(id);
      return;
    }
    const img = mark(document.createElement('img'));
    img.alt = 'Diagram';
    img.src = url;
    if (width > 0) img.style.maxWidth = Math.round(width) + 'px';
    d.box.appendChild(img);
  };
  Array.prototype.forEach.call(page.querySelectorAll('pre[data-diagram]'), (pre, id) => {
    if (id > 5) return;
    const box = h('div', 'diagram');
    h('div', 'wait', 'Drawing diagram\u2026', box);
    pre.after(box);
    pre.classList.add('diagram-src');
    diagrams.set(id, { pre: pre, box: box });
    post({ kind: 'diagram', id: id, source: pre.textContent });
    setTimeout(() => { if (box.querySelector('.wait')) window.orvoDiagram(id, null, 0); }, 14000);
  });

  // 8. Facts from the recording.
  let factsPanel = null;
  const speakers = facts && Array.isArray(facts.speakers) ? facts.speakers : [];
  const duration = facts ? Number(facts.duration) : 0;
  if (speakers.length && duration > 0) {
    const hue = (sp) => {
      const slot = Math.trunc(Number(sp && sp.slot)) || 0;
      return slot <= 0 ? 'var(--t2)' : 'var(--s' + (((slot - 1) % 8) + 1) + ')';
    };
    const name = (sp) => String(sp && sp.name !== undefined ? sp.name : '');
    const panel = factsPanel = h('section', 'facts');
    panel.setAttribute('aria-label', 'Facts from the recording');
    const stats = h('div', 'stats', '', panel);
    const stat = (value, label) => { const d = h('div', 'stat', '', stats); h('b', '', value, d); h('span', '', label, d); };
    stat(clock(duration), 'Length');
    stat(String(speakers.length), speakers.length === 1 ? 'Speaker' : 'Speakers');
    stat(String(Math.trunc(Number(facts.turns)) || 0), 'Turns');

    h('h3', '', 'Who spoke', panel);
    let talk = 0;
    for (const sp of speakers) talk += Math.max(0, Number(sp.seconds) || 0);
    if (!talk) talk = 1;
    const bar = h('div', 'stack', '', panel);
    const share = (sp) => Math.round(Math.max(0, Number(sp.seconds) || 0) / talk * 100);
    for (const sp of speakers) {
      const seg = h('span', '', '', bar);
      seg.style.flexGrow = String(Math.max(0.0001, Number(sp.seconds) || 0));
      seg.style.background = hue(sp);
      const turns = Math.trunc(Number(sp.turns)) || 0;
      tipOn(seg, name(sp) + ': ' + clock(sp.seconds) + ' (' + share(sp) + '%), ' + turns + (turns === 1 ? ' turn' : ' turns'), 0);
    }
    const ul = h('ul', 'legend', '', panel);
    for (const sp of speakers) {
      const li = h('li', '', '', ul);
      h('span', 'sw', '', li).style.background = hue(sp);
      h('span', 'k', name(sp), li);
      h('span', 'v', share(sp) + '%  \u00b7  ' + clock(sp.seconds), li);
    }

    h('h3', '', 'Timeline', panel);
    const spans = Array.isArray(facts.spans) ? facts.spans : [];
    let firstAt = Infinity, lastAt = -Infinity;
    for (const sp of spans) { firstAt = Math.min(firstAt, Number(sp.start)); lastAt = Math.max(lastAt, Number(sp.end)); }
    let a0 = 0, a1 = duration;
    const zoomed = Number.isFinite(firstAt) && Number.isFinite(lastAt) && lastAt - firstAt < 0.7 * duration;
    if (zoomed) {
      const pad = Math.max(5, 0.04 * (lastAt - firstAt));
      a0 = Math.max(0, firstAt - pad);
      a1 = Math.min(duration, lastAt + pad);
    }
    if (!(a1 > a0)) { a0 = 0; a1 = duration; }
    const NAME = 64, RIGHT = 8, W = 600, LANE = 10, GAP = 6, TOP = 22, BOTTOM = 18;
    const lanes = Math.min(8, speakers.length);
    const H = TOP + lanes * LANE + (lanes - 1) * GAP + BOTTOM;
    const scale = (W - NAME - RIGHT) / (a1 - a0);
    const x = (t) => NAME + (t - a0) * scale;
    const svg = s('svg', { viewBox: '0 0 ' + W + ' ' + H, role: 'img', 'aria-label': 'Who spoke when' }, panel);
    for (let i = 0; i < lanes; i++) {
      const y = TOP + i * (LANE + GAP);
      s('line', { x1: NAME, x2: W - RIGHT, y1: y + LANE / 2, y2: y + LANE / 2, stroke: 'var(--border)', class: 'faint' }, svg);
      s('text', { x: 0, y: y + 9, 'font-size': 10 }, svg, clip(name(speakers[i]), 10));
    }
    for (const sp of spans) {
      const i = Math.trunc(Number(sp.speaker));
      const start = Number(sp.start), end = Number(sp.end);
      if (!(i >= 0 && i < lanes) || !(end >= a0 && start <= a1)) continue;
      const x0 = x(Math.max(start, a0)), x1 = x(Math.min(end, a1));
      const rect = s('rect', {
        class: 'span', x: x0.toFixed(1), y: TOP + i * (LANE + GAP), width: Math.max(2, x1 - x0).toFixed(1), height: LANE, rx: 3,
        fill: hue(speakers[i])
      }, svg);
      tipOn(rect, name(speakers[i]) + '  ' + clock(start) + ' \u2013 ' + clock(end), 0);
    }
    for (let k = 0; k <= 4; k++) {
      const t = a0 + (a1 - a0) * k / 4;
      s('text', { x: x(t).toFixed(1), y: H - 4, 'font-size': 9, 'text-anchor': k === 0 ? 'start' : k === 4 ? 'end' : 'middle', class: 'axis-label' }, svg, clock(t));
    }
    const clusters = [];
    const moments = Array.isArray(facts.moments) ? facts.moments : [];
    for (const m of moments) {
      const at = Number(m && m.at);
      if (!(at >= a0 && at <= a1) || typeof m.line !== 'string') continue;
      const last = clusters[clusters.length - 1];
      if (last && x(at) - x(last[0].at) < 10) last.push({ line: m.line, at: at });
      else clusters.push([{ line: m.line, at: at }]);
    }
    for (const c of clusters) {
      const cx = x(c[0].at), n = c.length, hw = 4 + Math.min(n, 4), ht = 1.7 * hw, base = TOP - 2;
      const g = s('g', { class: 'mark', role: 'link', tabindex: 0 }, svg);
      g.setAttribute('aria-label', n === 1 ? 'Open line ' + labelOf(c[0].line) : 'Open the first of ' + n + ' cited lines');
      s('polygon', {
        points: [cx - hw, base - ht, cx + hw, base - ht, cx, base].map((v) => v.toFixed(1)).join(' '), fill: 'var(--accent)'
      }, g);
      if (n > 1) s('text', { x: cx.toFixed(1), y: (base - ht - 2).toFixed(1), 'text-anchor': 'middle', 'font-size': 8, class: 'count' }, g, n);
      s('rect', { x: (cx - 9).toFixed(1), y: 0, width: 18, height: TOP + lanes * (LANE + GAP), fill: 'transparent' }, g);
      const lines = c.slice(0, 4).map((m) => clock(m.at) + (own(quotes, m.line) && typeof quotes[m.line] === 'string'
        ? '  ' + quotes[m.line].replace(/\r?\n/g, ': ') : ''));
      if (n > 4) lines.push('+' + (n - 4) + ' more');
      tipOn(g, lines.join('\n\n'), 0);
      activate(g, () => post({ kind: 'cite', line: c[0].line }));
    }
    if (zoomed) h('p', 'note', 'Showing ' + clock(a0) + ' to ' + clock(a1) + ' of ' + clock(duration) + ', where people spoke.', panel);
    const header = Array.prototype.find.call(page.children, (c) => c.tagName === 'HEADER');
    if (header) header.after(panel); else page.insertBefore(panel, page.firstChild);
  }

  // 9. Table of contents.
  const heads = Array.prototype.filter.call(page.querySelectorAll('h2'),
    (e) => !generated(e) && !e.closest('figure, details, [data-tabs]'));
  if (heads.length >= 4) {
    const nav = h('nav', 'toc');
    nav.setAttribute('aria-label', 'On this page');
    for (const head of heads) {
      const b = h('button', '', clip(head.textContent.trim(), 40), nav);
      b.type = 'button';
      b.addEventListener('click', () => head.scrollIntoView({ behavior: reduce ? 'auto' : 'smooth', block: 'start' }));
    }
    const header = Array.prototype.find.call(page.children, (c) => c.tagName === 'HEADER');
    if (factsPanel) factsPanel.after(nav);
    else if (header) header.after(nav);
    else page.insertBefore(nav, page.firstChild);
  }

  // 10. Scroll reporting.
  let scrollTimer = 0;
  window.addEventListener('scroll', () => {
    clearTimeout(scrollTimer);
    scrollTimer = setTimeout(() => post({ kind: 'scroll', y: Math.round(window.scrollY) }), 120);
  }, { passive: true });

  // Copies of page content sent back carry none of what the script added.
  function cleaned(el) {
    const copy = el.cloneNode(true);
    for (const g of copy.querySelectorAll('[data-gen]')) g.remove();
    for (const e of copy.querySelectorAll('[data-editable]')) e.removeAttribute('data-editable');
    for (const c of copy.querySelectorAll('cite[data-line]')) {
      c.textContent = c.getAttribute('data-line');
      c.removeAttribute('role');
      c.removeAttribute('tabindex');
      c.removeAttribute('aria-label');
    }
    return copy;
  }

  // 11. Part selection.
  if (PART) {
    const BLOCK = ['P', 'LI', 'H1', 'H2', 'H3', 'H4', 'BLOCKQUOTE', 'TD', 'TH', 'DD', 'DT', 'FIGCAPTION'];
    const GROUP = ['SECTION', 'DIV', 'UL', 'OL', 'TABLE', 'TBODY', 'THEAD', 'TR', 'FIGURE', 'DETAILS', 'ARTICLE', 'ASIDE', 'HEADER', 'NAV', 'DL'];
    const part = () => {
      const sel = window.getSelection();
      if (!sel || !sel.rangeCount || sel.isCollapsed || !sel.toString().trim()) return null;
      let node = sel.getRangeAt(0).commonAncestorContainer;
      if (node && node.nodeType !== 1) node = node.parentNode;
      if (!node || !page.contains(node) || generated(node)) return null;
      for (let n = node; n && n !== page && n !== body; n = n.parentNode) {
        if (BLOCK.includes(n.tagName) || GROUP.includes(n.tagName)) return n;
      }
      return null;
    };
    const send = () => {
      const p = part();
      if (!p) { post({ kind: 'part', html: '', text: '' }); return; }
      const copy = cleaned(p);
      post({ kind: 'part', html: copy.outerHTML, text: copy.textContent.trim().slice(0, 600) });
    };
    window.orvoPart = send;
    const pill = h('button', 'partpill', '\u270e Edit with AI', body);
    pill.type = 'button';
    pill.setAttribute('aria-label', 'Edit the selected part with AI');
    pill.hidden = true;
    pill.addEventListener('mousedown', (ev) => ev.preventDefault());
    pill.addEventListener('pointerdown', (ev) => ev.preventDefault());
    pill.addEventListener('click', () => { send(); pill.hidden = true; });
    let pillTimer = 0;
    const place = () => {
      const p = part();
      if (!p) { pill.hidden = true; return; }
      const r = window.getSelection().getRangeAt(0).getBoundingClientRect();
      pill.hidden = false;
      const pw = pill.offsetWidth, ph = pill.offsetHeight;
      let y = r.top - 8 - ph;
      if (y < 8) y = Math.min(window.innerHeight - ph - 8, r.bottom + 8);
      pill.style.top = y + 'px';
      pill.style.left = Math.min(window.innerWidth - pw - 8, Math.max(8, r.left)) + 'px';
    };
    const schedule = () => { clearTimeout(pillTimer); pillTimer = setTimeout(place, 150); };
    document.addEventListener('selectionchange', schedule);
    window.addEventListener('scroll', () => { if (!pill.hidden) schedule(); }, { passive: true });
  }

  // 12. In-place editing.
  if (!EDITING) return;
  for (const el of page.querySelectorAll('p, li, h1, h2, h3, h4, td, th, blockquote, dd, dt, figcaption')) {
    if (!generated(el)) el.setAttribute('data-editable', '');
  }
  page.addEventListener('click', (ev) => {
    const t = ev.target;
    if (!t || !t.closest || t.closest('cite')) return;
    const el = t.closest('[data-editable]');
    if (!el || !page.contains(el) || el.getAttribute('contenteditable') === 'true') return;
    el.setAttribute('contenteditable', 'true');
    el.focus();
    el.addEventListener('blur', () => {
      el.removeAttribute('contenteditable');
      post({ kind: 'edit', html: cleaned(page).innerHTML });
    }, { once: true });
  });
  document.addEventListener('keydown', (ev) => {
    const a = document.activeElement;
    if (ev.key === 'Escape' && a && a.getAttribute && a.getAttribute('contenteditable') === 'true') a.blur();
  });
})();
