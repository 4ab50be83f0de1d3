import "@testing-library/jest-dom/vitest";
import "./test-setup.browser.ts";
