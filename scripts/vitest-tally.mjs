// A Vitest reporter that counts a run for the test command's closing line and writes
// "passed failed skipped" to the file named by TOLVANE_VITEST_TALLY. A test that did not
// pass counts as failed unless it was skipped on purpose: a test left unrun because its
// suite's set-up failed is failed, and so is a file that fails outside its tests (an
// import, a hook) and every error outside all files.
import { writeFileSync } from "node:fs";

// Whether the test's own suite or one around it failed by itself (a hook, a collection error).
function insideBrokenSuite(test) {
  for (let suite = test.parent; suite; suite = suite.type === "module" ? undefined : suite.parent) {
    if (suite.errors().length > 0) return true;
  }
  return false;
}

export default class VitestTally {
  onTestRunEnd(testModules, unhandledErrors) {
    let passed = 0;
    let failed = unhandledErrors.length;
    let skipped = 0;
    for (const module of testModules) {
      let failedHere = 0;
      for (const test of module.children.allTests()) {
        const state = test.result().state;
        const skippedOnPurpose = test.options.mode === "skip" || test.options.mode === "todo";
        if (state === "passed") passed += 1;
        else if (state === "failed" || (!skippedOnPurpose && insideBrokenSuite(test))) failedHere += 1;
        else skipped += 1;
      }
      // A file that failed with no failing test of its own still counts once.
      if (failedHere === 0 && module.state() === "failed") failedHere = 1;
      failed += failedHere;
    }
    const file = process.env.TOLVANE_VITEST_TALLY;
    if (file) writeFileSync(file, `${passed} ${failed} ${skipped}\n`);
  }
}
