/*
 * Builds JavaScript source text and returns it; nothing is run here. A builder turns its arguments
 * into `const` lines, and `script` joins these with the shared helpers and one body inside a
 * function that is called at once. The scripts meet again only in the page: a snapshot stores its
 * ref map and last result in the window, and the inspect, click and fill scripts look their
 * targets up there through `findEl`. A ref therefore resolves only after a snapshot in the same
 * document, and each new snapshot replaces the numbering.
 */
#include "ZorvKitCloud/ZorvWebPageAgentBridge.hpp"

#include "ZorvKit/Utilities/ZorvText.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace zorv {
namespace {

// Helpers the scripts share, each added only to the scripts that use it.

constexpr std::string_view cleanHelper = R"JS(
  const clean = (str, maxLen) => {
    const s = (str === undefined || str === null) ? '' : String(str).replace(/\s+/g, ' ').trim();
    return s.length > maxLen ? s.slice(0, maxLen) + '…' : s;
  };
)JS";

// Snapshot and text extraction share these, so both cut a page into lines the same way: runs of
// line feeds split, inner white space shrinks to one space and blank lines go. A missing root or a
// throwing `innerText` gives empty text instead of ending the script.
constexpr std::string_view linesHelper = R"JS(
  const textLines = (text) => String(text || '').split(/\n+/)
    .map((line) => line.replace(/\s+/g, ' ').trim())
    .filter((line) => line.length > 0);
  const innerTextOf = (root) => {
    try { return root ? String(root.innerText || '') : ''; } catch (e) { return ''; }
  };
)JS";

// The list of roots grows while the loop walks it, which is how a shadow root inside another
// shadow root is reached. No further root is searched once 40 are known, which bounds the work on
// heavy pages. `isVisible` also drops boxes of one pixel or less in either direction, and an
// element whose style cannot be read counts as hidden.
constexpr std::string_view snapshotHelpers = R"JS(
  const isVisible = (el) => {
    try {
      if (!el || typeof el.getBoundingClientRect !== 'function') return false;
      const box = el.getBoundingClientRect();
      const style = window.getComputedStyle(el);
      if (!box || !style) return false;
      if (style.display === 'none' || style.visibility === 'hidden' || Number(style.opacity) === 0) return false;
      return box.width > 1 && box.height > 1;
    } catch (e) {
      return false;
    }
  };
  const collectDeepRoots = () => {
    const roots = [document];
    const seen = new Set(roots);
    for (let index = 0; index < roots.length && roots.length < 40; index++) {
      let all;
      try { all = roots[index].querySelectorAll('*'); } catch (e) { continue; }
      for (const el of all) {
        const shadow = el.shadowRoot;
        if (shadow && !seen.has(shadow)) { seen.add(shadow); roots.push(shadow); }
      }
    }
    return roots;
  };
)JS";

// A ref whose element has left the page gives null, so a stale ref never acts on another element.
// An unknown ref falls through to `querySelector`, which throws on "@e9", and that also ends as
// null. For "text=", an exact match wins at once; otherwise a shorter containing text replaces the
// best so far, which favours a button reading "send now" over a wrapper holding a whole paragraph.
// Text and CSS searches cover `document` alone, so elements in shadow roots are reached through
// refs.
constexpr std::string_view findHelpers = R"JS(
  const normalizeRef = (target) => {
    const text = String(target || '');
    return /^@[0-9]+$/.test(text) ? '@e' + text.slice(1) : text;
  };
  const findEl = (target) => {
    const t = normalizeRef(target);
    if (!t) return null;
    const refs = window.__zorvRefMap;
    if (t.startsWith('@') && refs instanceof Map && refs.has(t)) {
      const el = refs.get(t);
      return el && el.isConnected ? el : null;
    }
    if (t.toLowerCase().startsWith('text=')) {
      const needle = t.slice(5).trim().toLowerCase();
      let best = null;
      for (const el of document.querySelectorAll('a, button, [role="button"], [role="listitem"], [role="row"], span, div')) {
        const raw = el.innerText || el.getAttribute('aria-label') || '';
        const text = String(raw).replace(/\s+/g, ' ').trim().toLowerCase();
        if (!text) continue;
        if (text === needle) return el;
        if (text.includes(needle) && (best === null || text.length < String(best.innerText || '').length)) best = el;
      }
      return best;
    }
    try { return document.querySelector(t); } catch (e) { return null; }
  };
)JS";

// The position is fixed to the viewport and measured once, so callers scroll the element into
// place first. A box at left 50, 100 wide, gets left 47 and width 106. `pointer-events:none` keeps
// the ring from catching input meant for the page, and the badge is set as `textContent` so a
// label is not parsed as HTML. The fade starts at 1250 ms and takes 350 ms, so removal at 1650 ms
// comes after it. Errors are swallowed because the ring must not stop the action.
constexpr std::string_view ringHelper = R"JS(
  const showHighlightRing = (el, badgeText) => {
    try {
      if (!el || typeof el.getBoundingClientRect !== 'function' || !document.body) return;
      const box = el.getBoundingClientRect();
      if (!box || box.width < 2 || box.height < 2) return;
      const old = document.getElementById('__zorvAgentHighlightRing');
      if (old) old.remove();
      const ring = document.createElement('div');
      ring.id = '__zorvAgentHighlightRing';
      ring.style.cssText = 'position:fixed;left:' + Math.max(0, box.left - 3) + 'px;top:' + Math.max(0, box.top - 3) +
        'px;width:' + (box.width + 6) + 'px;height:' + (box.height + 6) + 'px;' +
        'border:2px solid #38E8FF;border-radius:8px;' +
        'box-shadow:0 0 0 3px rgba(56,232,255,0.22), 0 4px 16px rgba(0,0,0,0.28);' +
        'pointer-events:none;z-index:2147483647;transition:opacity 0.35s ease-out;';
      if (badgeText) {
        const badge = document.createElement('div');
        badge.textContent = 'AI · ' + String(badgeText).slice(0, 36);
        badge.style.cssText = 'position:absolute;top:-22px;left:0;background:#071921;color:#38E8FF;' +
          'border:1px solid rgba(56,232,255,0.65);border-radius:999px;padding:2px 8px;' +
          'font:600 10px -apple-system,BlinkMacSystemFont,sans-serif;white-space:nowrap;' +
          'box-shadow:0 2px 8px rgba(0,0,0,0.35);';
        ring.appendChild(badge);
      }
      document.body.appendChild(ring);
      setTimeout(() => { try { ring.style.opacity = '0'; } catch (e) {} }, 1250);
      setTimeout(() => { try { ring.remove(); } catch (e) {} }, 1650);
    } catch (e) {}
  };
)JS";

// A ref number comes from the count of entries kept, so skipped elements leave no gaps. Password
// values appear only as four dots. `previous` must be read before the window's copy is
// overwritten, or a diff would compare the page with itself. Entries are compared with their ref:
// a new button above "@e1" turns that entry into "@e2", which then counts as both added and
// removed, so the reader learns the new ref. The stored lines are uncut, so MAX_TEXT does not
// affect the comparison. Without an earlier snapshot of the same URL, the full form is returned
// even with DIFF set.
constexpr std::string_view snapshotBody = R"JS(
  const selectors = {
    all: 'a[href], button, input, textarea, select, [role="button"], [role="textbox"], [role="listitem"], [role="row"], [contenteditable="true"], [tabindex="0"]',
    forms: 'input, textarea, select, [role="textbox"], [contenteditable="true"], button[type="submit"]',
    buttons: 'button, [role="button"], input[type="submit"], input[type="button"]',
    links: 'a[href]'
  };
  const selector = Object.prototype.hasOwnProperty.call(selectors, MODE) ? selectors[MODE] : selectors.all;
  const roots = collectDeepRoots();
  const refMap = new Map();
  window.__zorvRefMap = refMap;
  const elements = [];
  const taken = new Set();
  for (const root of roots) {
    let found;
    try { found = root.querySelectorAll(selector); } catch (e) { continue; }
    for (const el of found) {
      if (taken.has(el) || !isVisible(el)) continue;
      taken.add(el);
      if (elements.length >= MAX_NODES) break;
      const tag = String(el.tagName || '').toLowerCase();
      const type = String(el.getAttribute('type') || '').toLowerCase();
      const role = el.getAttribute('role') || '';
      const aria = clean(el.getAttribute('aria-label') || el.getAttribute('title'), 80);
      const placeholder = clean(el.getAttribute('placeholder'), 60);
      const text = clean(el.innerText || el.textContent, 90);
      let value = '';
      if (tag === 'input' || tag === 'textarea' || tag === 'select') {
        value = type === 'password' ? (el.value ? '••••' : '') : clean(el.value, 60);
      }
      const editable = el.isContentEditable === true;
      const label = aria || text || placeholder || el.getAttribute('data-testid') || '';
      if (!label && !(tag === 'input' || tag === 'textarea' || editable)) continue;
      const ref = '@e' + (elements.length + 1);
      refMap.set(ref, el);
      const kind = (editable || role === 'textbox') ? 'textbox'
        : role === 'button' ? 'button'
        : (tag === 'input' && type) ? 'input:' + type
        : tag;
      const parts = [ref, '[' + kind + ']'];
      if (label) parts.push('"' + label + '"');
      if (value) parts.push('val="' + value + '"');
      if (el.disabled === true || el.getAttribute('aria-disabled') === 'true') parts.push('(disabled)');
      elements.push(parts.join(' '));
    }
    if (elements.length >= MAX_NODES) break;
  }
  const lines = textLines(innerTextOf(document.querySelector('main, [role="main"], #main') || document.body));
  let pageText = lines.join('\n');
  if (pageText.length > MAX_TEXT) pageText = pageText.slice(0, MAX_TEXT) + '\n…[truncated]';
  const title = String(document.title || '');
  const url = String(location.href || '');
  const previous = window.__zorvLastSnapshot;
  window.__zorvLastSnapshot = { url: url, title: title, elements: elements, lines: lines };
  if (DIFF && previous && previous.url === url) {
    const before = new Set(previous.elements || []);
    const now = new Set(elements);
    const addedElements = elements.filter((entry) => !before.has(entry));
    const removedCount = Array.from(before).filter((entry) => !now.has(entry)).length;
    const oldLines = new Set(previous.lines || []);
    const addedLines = lines.filter((line) => !oldLines.has(line));
    let addedText = addedLines.join('\n');
    if (addedText.length > MAX_TEXT) addedText = addedText.slice(addedText.length - MAX_TEXT);
    const unchanged = addedElements.length === 0 && removedCount === 0 && addedLines.length === 0 &&
      previous.title === title;
    return JSON.stringify({ ok: true, isDiff: true, unchanged: unchanged, title: title, url: url,
      nodeCount: elements.length, addedElements: addedElements, removedCount: removedCount, addedText: addedText });
  }
  return JSON.stringify({ ok: true, isDiff: false, title: title, url: url, nodeCount: elements.length,
    elements: elements, text: pageText });
)JS";

// Cuts from the front, where the full snapshot cuts from the end: with MAX 500, a text of 1200
// characters loses its first 700. Falls back to the whole body when no known container matches.
constexpr std::string_view extractTextBody = R"JS(
  let root = null;
  try {
    root = document.querySelector('#main, main, [role="main"], .messages-layout, [data-testid="conversation-panel-messages"]');
  } catch (e) {}
  let text = textLines(innerTextOf(root || document.body)).join('\n');
  if (text.length > MAX) text = text.slice(text.length - MAX);
  return JSON.stringify({ ok: true, title: String(document.title || ''), url: String(location.href || ''), text: text });
)JS";

// Reads without scrolling, focusing or clicking, so a host can learn what a target is before
// acting on it. The label joins the accessible name, title, test id and up to 80 characters of
// text, leaving out those that are empty.
constexpr std::string_view inspectBody = R"JS(
  const el = findEl(TARGET);
  if (!el) return JSON.stringify({ ok: false, found: false, label: '' });
  let inner = '';
  try { inner = String(el.innerText || '').slice(0, 80); } catch (e) {}
  const parts = [el.getAttribute('aria-label'), el.getAttribute('title'), el.getAttribute('data-testid'), inner]
    .filter((part) => part);
  return JSON.stringify({ ok: true, found: true, tag: String(el.tagName || '').toLowerCase(), label: parts.join(' ') });
)JS";

// Scrolling is instant and comes before the ring, which measures the element's final place.
// `resolved` is taken before the click, since the click may rename or remove the element. A failed
// scroll or focus is ignored, while an exception from `click` itself is returned as the error.
constexpr std::string_view clickBody = R"JS(
  const el = findEl(TARGET);
  if (!el) return JSON.stringify({ ok: false, error: 'Target not found: ' + TARGET });
  try { el.scrollIntoView({ behavior: 'instant', block: 'center', inline: 'center' }); } catch (e) {}
  try { el.focus(); } catch (e) {}
  const resolved = String(el.getAttribute('aria-label') || el.innerText || String(el.tagName || '').toLowerCase())
    .replace(/\s+/g, ' ').trim().slice(0, 80);
  showHighlightRing(el, BADGE || resolved || 'Click');
  try {
    el.click();
  } catch (e) {
    return JSON.stringify({ ok: false, error: String(e && e.message ? e.message : e) });
  }
  return JSON.stringify({ ok: true, clicked: resolved });
)JS";

// When the target finds nothing, the first match in `composers` is filled instead, so their order
// is a priority. In an editable element all content is selected first, so the inserted text
// replaces it; if `execCommand` refuses, the text is set directly and the input event sent by
// hand. For inputs and text areas the prototype's setter is called because frameworks such as
// React put their own `value` property on the element, and a write through that would make the
// following input event look like no change.
constexpr std::string_view fillBody = R"JS(
  let el = findEl(TARGET);
  if (!el) {
    const composers = ['footer [contenteditable="true"][role="textbox"]', '[data-testid="conversation-compose-box-input"]',
      '#editable-message-text', '[role="textbox"][contenteditable="true"]', 'textarea', 'input[type="text"]',
      'input[type="search"]'];
    for (const composer of composers) {
      let found = null;
      try { found = document.querySelector(composer); } catch (e) {}
      if (found) { el = found; break; }
    }
  }
  if (!el) return JSON.stringify({ ok: false, error: 'Input element not found: ' + TARGET });
  try { el.scrollIntoView({ behavior: 'instant', block: 'center' }); } catch (e) {}
  try { el.focus(); } catch (e) {}
  showHighlightRing(el, BADGE || 'Draft');
  const tag = String(el.tagName || '').toLowerCase();
  if (el.isContentEditable) {
    try {
      const selection = window.getSelection();
      const range = document.createRange();
      range.selectNodeContents(el);
      selection.removeAllRanges();
      selection.addRange(range);
      if (!document.execCommand('insertText', false, VALUE)) {
        el.textContent = VALUE;
        el.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText', data: VALUE }));
      }
    } catch (e) {
      el.textContent = VALUE;
      el.dispatchEvent(new Event('input', { bubbles: true }));
    }
    return JSON.stringify({ ok: true, mode: 'contenteditable', length: VALUE.length });
  }
  if (tag === 'input' || tag === 'textarea') {
    const prototype = tag === 'textarea' ? window.HTMLTextAreaElement.prototype : window.HTMLInputElement.prototype;
    const descriptor = Object.getOwnPropertyDescriptor(prototype, 'value');
    if (descriptor && descriptor.set) descriptor.set.call(el, VALUE); else el.value = VALUE;
    el.dispatchEvent(new Event('input', { bubbles: true }));
    el.dispatchEvent(new Event('change', { bubbles: true }));
    return JSON.stringify({ ok: true, mode: tag, length: VALUE.length });
  }
  return JSON.stringify({ ok: false, error: 'Target is not an editable field (' + tag + ')' });
)JS";

// Events go to the focused element, so an earlier click or fill decides who receives the key.
// Events made by a script reach the page's handlers but do not make the browser type the
// character, and `ok` says only that they were sent.
constexpr std::string_view pressKeyBody = R"JS(
  const target = document.activeElement || document.body;
  for (const type of ['keydown', 'keypress', 'keyup']) {
    try {
      target.dispatchEvent(new KeyboardEvent(type, { key: KEY, code: KEY, bubbles: true, cancelable: true }));
    } catch (e) {}
  }
  return JSON.stringify({ ok: true, key: KEY });
)JS";

// DIR is compared in lower case, which `scrollScript` provides. Progress is the share of the
// scrollable distance: scrollTop 600 of height 2000 in a view of 800 gives 600 / 1200, so 50. The
// minimum of 1 avoids dividing by zero when everything fits.
constexpr std::string_view scrollBody = R"JS(
  let scroller = null;
  try {
    scroller = document.querySelector('[data-testid="conversation-panel-messages"], .MessageList, [role="main"], main');
  } catch (e) {}
  scroller = scroller || document.scrollingElement || document.documentElement;
  if (!scroller) return JSON.stringify({ ok: false, error: 'No scrollable container' });
  if (DIR === 'top') scroller.scrollTo({ top: 0, behavior: 'instant' });
  else if (DIR === 'bottom') scroller.scrollTo({ top: scroller.scrollHeight, behavior: 'instant' });
  else scroller.scrollBy({ top: DIR === 'up' ? -PX : PX, behavior: 'instant' });
  const progress = Math.round(scroller.scrollTop / Math.max(1, scroller.scrollHeight - scroller.clientHeight) * 100);
  return JSON.stringify({ ok: true, direction: DIR, progressPercent: progress });
)JS";

// Out-of-range numbers are moved to the nearest bound, not rejected: 0 nodes with bounds 10 and
// 200 becomes 10. `lowest` must not exceed `highest`, or `std::clamp` is undefined.
std::int64_t clamped(std::int64_t value, std::int64_t lowest, std::int64_t highest) {
    return std::clamp(value, lowest, highest);
}

// `value` goes into the script as code, so it must already be a JavaScript expression: outside
// text has to pass through `literal` first. `name` must be spelled as the body reads it.
std::string constant(std::string_view name, const std::string& value) {
    return "  const " + std::string(name) + " = " + value + ";\n";
}

std::string literal(std::string_view text) {
    return ZorvWebPageAgentBridge::jsonStringLiteral(text);
}

// One script: the constants, the helpers it needs and its body, invoked at once.
template <class... Parts> std::string script(const std::string& constants, Parts... parts) {
    // The order matters: constants and helpers are `const` and cannot be used before their line
    // has run, so the body comes last. The enclosing function makes `return` legal and keeps the
    // names local, so running a second script in the same page does not redeclare them.
    std::string text = "(function() {\n" + constants;
    (text.append(parts), ...);
    text += "})();";
    return text;
}

// The search resumes after the inserted text, because "\/" itself contains "/" and would otherwise
// be matched forever. `from` must not be empty.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

} // namespace

std::string ZorvWebPageAgentBridge::jsonStringLiteral(std::string_view text) {
    std::string written;
    try {
        // `dump` throws on invalid UTF-8, which the handler below turns into the empty literal.
        written = nlohmann::json::array({std::string(text)}).dump();
    } catch (const nlohmann::json::exception&) {
        return "\"\"";
    }
    // Keeps the subtraction below from wrapping round.
    if (written.size() < 2) {
        return "\"\"";
    }
    // Strips the array's brackets and keeps the quotes: a"b is dumped as ["a\"b"], eight
    // characters, of which the middle six are the literal.
    std::string quoted = written.substr(1, written.size() - 2);
    // Outside the quotes there is nothing, and inside a JSON string "/" never starts an escape.
    replaceAll(quoted, "/", "\\/");
    // "<" too: inside a script element "<!--" followed by "<script" changes where the element ends.
    replaceAll(quoted, "<", "\\u003c");
    // `dump` leaves non-ASCII characters as they are by default, so these two arrive raw; older
    // JavaScript engines treat them as line ends, which would break the literal.
    replaceAll(quoted, "\u2028", "\\u2028");
    replaceAll(quoted, "\u2029", "\\u2029");
    return quoted;
}

std::string ZorvWebPageAgentBridge::snapshotScript(std::int64_t maxNodes, std::int64_t maxTextChars,
                                                   std::string_view mode, bool diff) {
    // An unknown `mode` needs no check here, since the body falls back to the selector for "all".
    const std::string constants = constant("MAX_NODES", std::to_string(clamped(maxNodes, 10, 200))) +
                                  constant("MAX_TEXT", std::to_string(clamped(maxTextChars, 400, 16000))) +
                                  constant("MODE", literal(mode)) + constant("DIFF", diff ? "true" : "false");
    return script(constants, cleanHelper, linesHelper, snapshotHelpers, snapshotBody);
}

std::string ZorvWebPageAgentBridge::extractTextScript(std::int64_t maxChars) {
    return script(constant("MAX", std::to_string(clamped(maxChars, 500, 20000))), linesHelper, extractTextBody);
}

std::string ZorvWebPageAgentBridge::inspectTargetScript(std::string_view target) {
    return script(constant("TARGET", literal(target)), findHelpers, inspectBody);
}

std::string ZorvWebPageAgentBridge::clickScript(std::string_view target, const std::optional<std::string>& label) {
    // A missing label becomes an empty string, which JavaScript treats as false, so the badge
    // shows the element's own text instead.
    return script(constant("TARGET", literal(target)) + constant("BADGE", literal(label.value_or(""))), findHelpers,
                  ringHelper, clickBody);
}

std::string ZorvWebPageAgentBridge::fillScript(std::string_view target, std::string_view value,
                                               const std::optional<std::string>& label) {
    // A label that is present but empty still shows "Draft", through the fallback in the body.
    return script(constant("TARGET", literal(target)) + constant("VALUE", literal(value)) +
                      constant("BADGE", literal(label.value_or("Draft"))),
                  findHelpers, ringHelper, fillBody);
}

std::string ZorvWebPageAgentBridge::pressKeyScript(std::string_view key) {
    return script(constant("KEY", literal(key)), pressKeyBody);
}

std::string ZorvWebPageAgentBridge::scrollScript(std::string_view direction, std::int64_t amount) {
    // `amount` is at least 80 after clamping, so the sign comes only from the direction; "top" and
    // "bottom" ignore it.
    return script(constant("DIR", literal(text::lowercased(direction))) +
                      constant("PX", std::to_string(clamped(amount, 80, 3000))),
                  scrollBody);
}

} // namespace zorv
