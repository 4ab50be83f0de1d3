// Reads the paper size: the one the active print deck names in its data-page-size (an
// @page size), else the last valid size of an @page rule (without a page selector) whose
// style sheet and media blocks apply to print, else A4 portrait, as { widthMm, heightMm }. The print route sends it to the shell, which sets up
// the paper itself because WebKit ignores @page sizes. The shell calls it by name.
/* exported pageSize */
function pageSize() {
  const a4 = [210, 297];
  const mmPer = { mm: 1, cm: 10, q: 0.25, in: 25.4, pt: 25.4 / 72, pc: 25.4 / 6, px: 25.4 / 96 };
  const named = {
    a5: [148, 210], a4: [210, 297], a3: [297, 420], b5: [176, 250], b4: [250, 353],
    "jis-b5": [182, 257], "jis-b4": [257, 364],
    letter: [215.9, 279.4], legal: [215.9, 355.6], ledger: [279.4, 431.8],
  };
  const toMm = (word) => {
    const match = /^([0-9]*\.?[0-9]+)(mm|cm|q|in|pt|pc|px)$/.exec(word);
    return match ? Number(match[1]) * mmPer[match[2]] : NaN;
  };
  const parseSize = (text) => {
    const words = String(text).trim().toLowerCase().split(/\s+/).filter(Boolean);
    if (words.length === 0) return null;
    if (words.length === 1 && words[0] === "auto") return a4;
    let size = null;
    let orientation = null;
    const lengths = [];
    for (const word of words) {
      if (word === "portrait" || word === "landscape") orientation = word;
      else if (named[word]) size = named[word];
      else {
        const mm = toMm(word);
        if (!(mm > 0)) return null;
        lengths.push(mm);
      }
    }
    if (lengths.length > 0) {
      if (size || orientation || lengths.length > 2) return null;
      return [lengths[0], lengths.length === 2 ? lengths[1] : lengths[0]];
    }
    size = size || a4;
    if (!orientation) return size;
    const short = Math.min(size[0], size[1]);
    const long = Math.max(size[0], size[1]);
    return orientation === "landscape" ? [long, short] : [short, long];
  };
  const appliesToPrint = (media) => {
    if (!media || media.length === 0) return true;
    for (let i = 0; i < media.length; i += 1) {
      const item = media.item(i).trim().toLowerCase();
      if (/^(only\s+)?(print|all)\b/.test(item) || item.startsWith("(")) return true;
    }
    return false;
  };
  const sizeOf = (rule) => {
    const declared = rule.style && rule.style.getPropertyValue("size");
    if (declared) return declared;
    const match = /(?:^|[;{\s])size\s*:\s*([^;}!]+)/i.exec(rule.cssText || "");
    return match ? match[1] : "";
  };
  // A deck names its paper on itself: adding or removing an @page rule makes WebKit restyle
  // the whole page, which beside a long cheque job held the window at each end of a print.
  const deck = document.querySelector && document.querySelector('[data-print-active="true"][data-page-size]');
  const declared = deck && parseSize(deck.getAttribute("data-page-size"));
  if (declared) return { widthMm: declared[0], heightMm: declared[1] };
  let chosen = null;
  const visit = (rules) => {
    for (const rule of Array.from(rules || [])) {
      if (typeof CSSPageRule !== "undefined" && rule instanceof CSSPageRule) {
        if (!rule.selectorText) chosen = parseSize(sizeOf(rule)) || chosen;
      } else if (typeof CSSMediaRule !== "undefined" && rule instanceof CSSMediaRule) {
        if (appliesToPrint(rule.media)) visit(rule.cssRules);
      } else if (typeof CSSImportRule !== "undefined" && rule instanceof CSSImportRule) {
        if (rule.styleSheet && appliesToPrint(rule.media)) visitSheet(rule.styleSheet);
      } else if (rule.cssRules) {
        visit(rule.cssRules);
      }
    }
  };
  const visitSheet = (sheet) => {
    if (sheet.disabled || !appliesToPrint(sheet.media)) return;
    let rules;
    try {
      rules = sheet.cssRules;
    } catch {
      return;
    }
    visit(rules);
  };
  for (const sheet of Array.from(document.styleSheets)) visitSheet(sheet);
  const size = chosen || a4;
  return { widthMm: size[0], heightMm: size[1] };
}
