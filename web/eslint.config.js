// Lint rules of the front end: TypeScript's recommended checks and React's hooks
// rules (a missed effect dependency is a stale-value fault in an editor).
import js from "@eslint/js";
import tseslint from "typescript-eslint";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";

export default tseslint.config(
  { ignores: ["node_modules/", "dist/", "test-results/", ".vitest-attachments/", "**/__screenshots__/"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["**/*.{ts,tsx}"],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    plugins: { "react-hooks": reactHooks },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
      // A leading underscore marks a value left unused on purpose (table columns, rest splits).
      "@typescript-eslint/no-unused-vars": [
        "error",
        { argsIgnorePattern: "^_", varsIgnorePattern: "^_", destructuredArrayIgnorePattern: "^_" },
      ],
    },
  },
  {
    // Scripts run by node; the brand generator also draws in a browser page.
    files: ["**/*.{js,mjs}"],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  {
    // The shell runs these in the app's own page at document start, as plain scripts
    // (embedded in the program at build time).
    files: ["page-scripts/*.js"],
    languageOptions: { sourceType: "script", globals: globals.browser },
  },
);
