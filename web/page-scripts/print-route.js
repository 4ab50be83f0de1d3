// Runs at document start in the app's own page: replaces window.print with the
// "plugin:webview|print" command, passing the paper size the page's print style asks for.
// The shell runs it with page-size.js's pageSize in scope.
/* global pageSize */
(() => {
  if (window.location.protocol !== "tolvane:" || window !== window.top) return;
  const bridge = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tolvane;
  if (!bridge) return;
  // Returns at once; the shell opens its print dialog for this page.
  window.print = function print() {
    bridge.postMessage({ command: "plugin:webview|print", args: pageSize() }).then(
      (answer) => {
        if (!answer || answer.ok !== true) console.error("Printing failed.", answer && answer.error);
      },
      (error) => console.error("Printing failed.", error),
    );
  };
})();
