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

migrateStorage();

createRoot(document.getElementById("root")!).render(
  <QueryClientProvider client={queryClient}>
    <ThemeProvider>
      <AppShell />
      <Toaster richColors />
    </ThemeProvider>
  </QueryClientProvider>,
);
