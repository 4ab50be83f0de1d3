// Runs at document start in the app's own page: remembers the accept list of the file
// input last clicked, which WebKit does not hand to the file chooser for extensions.
(() => {
  if (window.location.protocol !== "tolvane:" || window !== window.top) return;
  document.addEventListener(
    "click",
    (event) => {
      const input = event.target;
      if (input instanceof HTMLInputElement && input.type === "file") window.__tolvaneFileAccept = input.accept;
    },
    true,
  );
})();
