import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, render, screen } from "@testing-library/react";
import { LoadingScreen } from "./loading-screen.tsx";
import { isTestCloudAddress } from "./test-badge.tsx";
import { useTheme } from "./theme.tsx";

afterEach(cleanup);

describe("LoadingScreen", () => {
  it.each([
    [undefined, "Loading", "Loading"],
    ["", "Loading", "Loading"],
    ["Banks", "Banks", "Loading Banks"],
  ])("with title %j shows %j and announces %j", (title, caption, label) => {
    render(<LoadingScreen title={title} />);
    expect(screen.getByRole("status", { name: label })).toHaveClass("animate-[spin_1.6s_linear_infinite]", "size-8", "text-primary");
    expect(screen.getByRole("main")).toHaveTextContent(caption);
  });
});

describe("test badge address rule", () => {
  it.each([
    ["https://admin-TEST.example/", true],
    ["https://test.example/", true],
    ["https://admin.example/", false],
  ])("%s is a test address: %s", (url, expected) => {
    expect(isTestCloudAddress(url)).toBe(expected);
  });
});

describe("useTheme", () => {
  it("refuses to run outside a ThemeProvider", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const Probe = () => <span>{useTheme().theme}</span>;
    expect(() => render(<Probe />)).toThrow("useTheme must be used within a ThemeProvider");
    vi.restoreAllMocks();
  });
});
