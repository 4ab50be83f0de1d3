import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { QueryClientProvider } from "@tanstack/react-query";
import "./index.css";
// Print rules govern the whole document in print, whichever page asked for the print.
import "./printing/print-rules.css";
import { queryClient } from "./app/services/query-client.ts";
import { migrateStorage } from "./app/services/storage-migration.ts";
import { ThemeProvider } from "./app/frame/theme.tsx";
import { AppShell } from "./app/frame/app-shell.tsx";
import { Toaster } from "./app/frame/toaster.tsx";
import { RenderFaultBoundary } from "./app/frame/render-fault-boundary.tsx";

migrateStorage();

// The first screen is rendered before the window draws its first frame: rendered later, an
// empty first frame went first, and WebKitGTK showed the screen only a frame (up to 300 ms
// while it sets up its compositor) after that.
const root = createRoot(document.getElementById("root")!);
flushSync(() =>
  root.render(
    <QueryClientProvider client={queryClient}>
      <ThemeProvider>
        <RenderFaultBoundary>
          <AppShell />
        </RenderFaultBoundary>
        <Toaster richColors />
      </ThemeProvider>
    </QueryClientProvider>,
  ),
);
