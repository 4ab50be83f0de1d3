import { createContext, useContext, useEffect, type ReactNode } from "react";

export interface ThemeValue {
  theme: "light";
  setTheme: (theme: string) => void;
}

// The front end is always drawn light; there is no theme switch.
const lightTheme: ThemeValue = { theme: "light", setTheme: () => {} };

const ThemeContext = createContext<ThemeValue | undefined>(undefined);

export function ThemeProvider({ children }: { children: ReactNode }) {
  useEffect(() => {
    document.documentElement.classList.remove("dark");
    document.documentElement.classList.add("light");
    localStorage.removeItem("theme");
  }, []);
  return <ThemeContext.Provider value={lightTheme}>{children}</ThemeContext.Provider>;
}

export function useTheme(): ThemeValue {
  const value = useContext(ThemeContext);
  if (!value) throw new Error("useTheme must be used within a ThemeProvider");
  return value;
}
