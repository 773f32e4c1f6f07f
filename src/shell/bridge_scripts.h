#pragma once
// The scripts the shell adds to the top frame of its own page.
//
// The message handler lives in an isolated script world, so no frame and no
// script of the page can post to native code directly. The page's world gets
// `window.lumvale.invoke`, which talks to the isolated world through events on
// the top document: only scripts that can reach that document (our own origin)
// can send, and every call carries one JSON text each way.

namespace lumvale::shell::scripts {

inline constexpr const char* kWorld = "lumvale-bridge";
inline constexpr const char* kHandler = "lumvale";

// Page world: defines window.lumvale.invoke. Replies come back as events named
// after the call's number, "ok" or "err", with the reply's JSON text as detail.
inline constexpr const char* kPageInvoke = R"JS((() => {
  'use strict';
  if (window.lumvale) return;
  const stringify = JSON.stringify, parse = JSON.parse;
  const doc = document;
  const listen = EventTarget.prototype.addEventListener;
  const unlisten = EventTarget.prototype.removeEventListener;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const Custom = CustomEvent;
  let last = 0;
  const invoke = (cmd, args = {}) => new Promise((resolve, reject) => {
    let message;
    try {
      message = stringify({ cmd: String(cmd), args });
    } catch (e) {
      reject(String(e && e.message || e));
      return;
    }
    const id = ++last;
    const okType = 'lumvale-ok-' + id, errType = 'lumvale-err-' + id;
    const settle = (e) => {
      unlisten.call(doc, okType, settle);
      unlisten.call(doc, errType, settle);
      let value;
      try {
        value = parse(e.detail);
      } catch (_) {
        reject('malformed reply to ' + cmd);
        return;
      }
      (e.type === okType ? resolve : reject)(value);
    };
    listen.call(doc, okType, settle);
    listen.call(doc, errType, settle);
    dispatch.call(doc, new Custom('lumvale-invoke', { detail: id + ':' + message }));
  });
  Object.defineProperty(window, 'lumvale', {
    value: Object.freeze({ invoke }), writable: false, enumerable: false, configurable: false,
  });
})();
)JS";

// Isolated world: relays each call to the native handler and its envelope
// ({ok: json} or {err: json}) back to the page's world.
inline constexpr const char* kRelay = R"JS((() => {
  'use strict';
  const handler = window.webkit.messageHandlers.lumvale;
  const answer = (kind, id, text) =>
    document.dispatchEvent(new CustomEvent('lumvale-' + kind + '-' + id, { detail: text }));
  document.addEventListener('lumvale-invoke', (e) => {
    const detail = e.detail;
    if (typeof detail !== 'string') return;
    const colon = detail.indexOf(':');
    const id = detail.slice(0, colon);
    if (colon < 1 || !/^[0-9]+$/.test(id)) return;
    handler.postMessage(detail.slice(colon + 1)).then(
      (r) => {
        if (r && typeof r.ok === 'string') answer('ok', id, r.ok);
        else if (r && typeof r.err === 'string') answer('err', id, r.err);
        else answer('err', id, JSON.stringify('malformed reply'));
      },
      (err) => answer('err', id, JSON.stringify(String(err && err.message || err))));
  });
})();
)JS";

// Isolated world, with the link opener: a primary click without Meta or Alt on
// an http, https, mailto or tel link goes to the system's handler when the link
// opens a new window (_blank) or Ctrl or Shift is held.
inline constexpr const char* kLinkOpener = R"JS((() => {
  'use strict';
  const handler = window.webkit.messageHandlers.lumvale;
  const schemes = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', (e) => {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    const link = e.composedPath().find((n) => n instanceof HTMLAnchorElement || n instanceof SVGAElement);
    if (!link) return;
    const href = link.href instanceof SVGAnimatedString ? link.href.animVal : link.href;
    const target = link.target instanceof SVGAnimatedString ? link.target.animVal : link.target;
    let url;
    try {
      url = new URL(href, document.baseURI);
    } catch (_) {
      return;
    }
    if (!schemes.includes(url.protocol)) return;
    if (target !== '_blank' && !e.ctrlKey && !e.shiftKey) return;
    e.preventDefault();
    handler.postMessage(JSON.stringify({ cmd: 'plugin:opener|open_url', args: { url: url.href } }))
      .then((r) => { if (r && typeof r.err === 'string') console.error('Could not open link:', JSON.parse(r.err)); },
            (err) => console.error('Could not open link:', err));
  });
})();
)JS";

}  // namespace lumvale::shell::scripts
