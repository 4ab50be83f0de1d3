import "@testing-library/jest-dom/vitest";
import "./test-setup.browser.ts";

// jsdom lays nothing out and has no pointer capture; Radix's menus and the sort lists call
// these all the same.
Element.prototype.hasPointerCapture ??= () => false;
Element.prototype.releasePointerCapture ??= () => {};
Element.prototype.scrollIntoView ??= () => {};
