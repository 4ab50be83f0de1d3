// The measuring hook's options in the real browser: which element, which box, and what a
// hidden element leaves behind.
import { cleanup, render, waitFor } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import { useContainerWidth, type ContainerWidthOptions } from "./use-container-width.ts";

afterEach(cleanup);

function Probe({ name, options }: { name: string; options?: ContainerWidthOptions }) {
  const [width, ref] = useContainerWidth(options);
  return <div ref={ref} data-probe={name} data-width={width ?? "none"} style={{ width: 200.6, padding: "0 10px" }} />;
}

function showProbes() {
  const { container } = render(
    <div data-area="" style={{ width: 300, padding: "0 5px 0 7px" }}>
      <Probe name="content" />
      <Probe name="kept" options={{ keepWhileHidden: true }} />
      <Probe name="area" options={{ closest: "[data-area]", box: "padding" }} />
      <Probe name="nowhere" options={{ closest: "[data-no-such-area]", box: "padding" }} />
    </div>,
  );
  const area = container.firstElementChild as HTMLElement;
  const width = (name: string) => area.querySelector<HTMLElement>(`[data-probe="${name}"]`)!.dataset.width;
  return { area, width };
}

it("measures the content box floored, or the chosen element's padding box before the first paint", async () => {
  const { area, width } = showProbes();
  // Layout effects ran inside render(): no resize report was needed for the padding box.
  expect(width("area")).toBe("312");
  await waitFor(() => expect(width("content")).toBe("200"));
  expect(width("kept")).toBe("200");
  expect(width("nowhere")).toBe("none");

  area.style.width = "420px";
  await waitFor(() => expect(width("area")).toBe("432"));
  expect(width("content")).toBe("200");
});

it("keeps the last width of a hidden element only when asked", async () => {
  const { area, width } = showProbes();
  await waitFor(() => expect(width("content")).toBe("200"));
  area.style.display = "none";
  await waitFor(() => expect(width("content")).toBe("0"));
  await waitFor(() => expect(width("area")).toBe("0"));
  expect(width("kept")).toBe("200");

  area.style.display = "block";
  await waitFor(() => expect(width("content")).toBe("200"));
  expect(width("kept")).toBe("200");
});
